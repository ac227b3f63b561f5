#include "game/ui/PopUpManager.h"

#include "game/app/LayoutMetrics.h"
#include "game/modes/tempo/TrackSelectPopUp.h"

void PopUpManager::pushTrackSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new TrackSelectPopUp();
    // TODO: a pick opens the tempo mode selector (pushTempoModeSelect) on top of this one, once
    // that selector exists; until then a pick changes nothing.
    selector->init(nullptr, layout->gridUnit, layout->getTileSize(4));
    selector->autorelease();
    pushPopUp(selector, 3);
}
