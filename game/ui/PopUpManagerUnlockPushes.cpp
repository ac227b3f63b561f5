#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/modes/tempo/TrackUnlockedPopUp.h"

void PopUpManager::pushTrackUnlocked(TempoTrackType track, std::function<void()> onDone, bool modal)
{
    auto* announcement = new TrackUnlockedPopUp();
    announcement->init(track, std::move(onDone));
    announcement->autorelease();
    announcement->setModal(modal);
    pushPopUp(announcement, 2);
}
