#include "game/ui/PopUpManager.h"

#include "game/app/LayoutMetrics.h"
#include "game/modes/tempo/TrackSelectPopUp.h"

void PopUpManager::pushTrackSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new TrackSelectPopUp();
    selector->init([this](TempoTrackType track) { pushTempoModeSelect(track); }, layout->gridUnit,
                   layout->getTileSize(4));
    selector->autorelease();
    pushPopUp(selector, 3);
}
