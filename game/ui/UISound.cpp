/*
 * Routes interface sounds to a replaceable sink, or to the AudioManager while the sink is empty.
 * Plays and stops have separate sinks, so replacing one leaves the other as it was.
 */
#include "game/ui/UISound.h"

#include <utility>

#include "game/app/AudioManager.h"

namespace {

UISound::Sink& sink()
{
    // Built on first use, so a call made during static start-up still finds it ready.
    static UISound::Sink current;
    return current;
}

UISound::StopSink& stopSink()
{
    static UISound::StopSink current;
    return current;
}

void playKeeping(int soundId, bool kept)
{
    if (sink()) {
        sink()(soundId, kept);
        return;
    }
    AudioManager::getInstance()->playSound(soundId, kept, -1);
}

}  // namespace

void UISound::play(int soundId)
{
    playKeeping(soundId, false);
}

void UISound::playPress(bool fakeTouch)
{
    if (fakeTouch) {
        play(kButtonSelected);
        return;
    }
    play(kButton);
    play(kButtonPressed);
}

void UISound::playRelease(bool fakeTouch)
{
    play(fakeTouch ? kButtonPressed : kButtonReleased);
}

void UISound::playKept(int soundId)
{
    playKeeping(soundId, true);
}

UISound::Sink UISound::setSink(Sink replacement)
{
    return std::exchange(sink(), std::move(replacement));
}

// The sink set here does nothing but is not empty, since an empty one would let the AudioManager
// play. Nested hushes must end in reverse order to restore the right sink.
UISound::Hush::Hush() : previous(setSink([](int, bool) {})) {}

UISound::Hush::~Hush()
{
    setSink(std::move(previous));
}

void UISound::stop(int soundId)
{
    if (stopSink()) {
        stopSink()(soundId);
        return;
    }
    AudioManager::getInstance()->stopSound(soundId, true);
}

UISound::StopSink UISound::setStopSink(StopSink replacement)
{
    return std::exchange(stopSink(), std::move(replacement));
}
