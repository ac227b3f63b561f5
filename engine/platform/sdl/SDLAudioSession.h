#pragma once

#include "engine/platform/AudioSession.h"

#include <atomic>
#include <memory>
#include <thread>

union SDL_Event;

namespace engine {

// The audio session on SDL: the audio output device going away begins an interruption and a
// new output device ends it; the window being minimised and restored is the application
// resigning and regaining its active state. The category is recorded only.
class SDLAudioSession : public AudioSession {
public:
    SDLAudioSession();
    ~SDLAudioSession() override;

    void setObserver(Observer observer) override;
    bool isApplicationActive() const override { return _applicationActive; }
    bool setCategoryAmbient() override;
    int setActive() override;
    void makeContextCurrent(void* context) override { _currentContext = context; }

    bool isCategoryAmbient() const { return _categoryAmbient; }
    void* getCurrentContext() const { return _currentContext; }

    // What SDL's event watch hands over; SDL may call it on any thread.
    void onEvent(const SDL_Event& event);

    // The code setActive gives while SDL's audio is not running.
    static constexpr int ERROR_NO_AUDIO = 1;

private:
    void deliver(const AudioSessionNotification& notification);

    Observer _observer;
    bool _watching = false;
    bool _categoryAmbient = false;
    bool _applicationActive = true;
    void* _currentContext = nullptr;
    // Set when a removal was reported, so the devices SDL lists at start end nothing.
    std::atomic<bool> _interruptionReported{false};
    std::thread::id _mainThread;
    // Reports posted to the main thread check it, so a session gone by then is left alone.
    std::shared_ptr<SDLAudioSession*> _self;
};

}  // namespace engine
