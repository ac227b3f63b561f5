#include "game/ui/UISound.h"

#include <utility>

#include "game/app/AudioManager.h"

namespace {

UISound::Sink& sink()
{
    static UISound::Sink current;
    return current;
}

UISound::Sink& stopSink()
{
    static UISound::Sink current;
    return current;
}

}  // namespace

void UISound::play(int soundId)
{
    if (sink()) {
        sink()(soundId);
        return;
    }
    AudioManager::getInstance()->playSound(soundId, false, -1);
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
    if (sink()) {
        sink()(soundId);
        return;
    }
    AudioManager::getInstance()->playSound(soundId, true, -1);
}

UISound::Sink UISound::setSink(Sink replacement)
{
    return std::exchange(sink(), std::move(replacement));
}

void UISound::stop(int soundId)
{
    if (stopSink()) {
        stopSink()(soundId);
        return;
    }
    AudioManager::getInstance()->stopSound(soundId, true);
}

UISound::Sink UISound::setStopSink(Sink replacement)
{
    return std::exchange(stopSink(), std::move(replacement));
}
