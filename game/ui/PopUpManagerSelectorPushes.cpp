/*
 * Opens the track selector and chains its answer: the chosen track is passed to
 * pushTempoModeSelect, so picking a track is the first of two steps.
 */
#include "game/ui/PopUpManager.h"

#include "game/app/LayoutMetrics.h"
#include "game/modes/tempo/TrackSelectPopUp.h"

void PopUpManager::pushTrackSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new TrackSelectPopUp();
    const bool built = selector->init([this](TempoTrackType track) { pushTempoModeSelect(track); },
                                      layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, 3);
}
