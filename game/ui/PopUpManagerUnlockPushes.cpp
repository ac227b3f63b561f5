// The manager's announcements of a track or a mode the player has just opened.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/modes/tempo/TrackUnlockedPopUp.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/popups/TrackModeUnlockedPopUp.h"

namespace {

// Shared by all three announcements, so the tag alone cannot tell which of them is on the stack.
constexpr int kUnlockTag = 2;

} // namespace

void PopUpManager::pushTrackUnlocked(TempoTrackType track, std::function<void()> onDone, bool modal)
{
    auto* announcement = new TrackUnlockedPopUp();
    const bool built = announcement->init(track, std::move(onDone));
    // Runs before the push so the popup enters the stack with its modal state settled. It also
    // runs when init failed, as the object still exists until pushIfBuilt is given the result.
    announcement->setModal(modal);
    pushIfBuilt(announcement, built, kUnlockTag);
}

void PopUpManager::pushTrackModeUnlocked(TempoTrackType track, std::function<void()> onGreat, bool modal)
{
    auto* announcement = new TrackModeUnlockedPopUp();
    const bool built = announcement->init(track, std::move(onGreat));
    announcement->setModal(modal);
    pushIfBuilt(announcement, built, kUnlockTag);
}

// Unlike the other two announcements this one offers a choice, so it takes two callbacks. They
// have the same type, and their order must match init: play now first, then try later.
void PopUpManager::pushTempoModeUnlocked(TempoTrackType track, std::function<void()> onPlayNow,
                                         std::function<void()> onTryLater, bool modal)
{
    auto* announcement = new TempoModeUnlockedPopUp();
    const bool built = announcement->init(track, std::move(onPlayNow), std::move(onTryLater));
    announcement->setModal(modal);
    pushIfBuilt(announcement, built, kUnlockTag);
}
