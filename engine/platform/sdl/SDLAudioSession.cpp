/*
 * Turns SDL's audio device and window events into audio session notifications. The event watch
 * hands each event to onEvent, which maps it to a notification or drops it; deliver then updates
 * the active flag and calls the observer, directly on the thread that built the session and
 * through the scheduler from any other. The watch is registered just while an observer is set, so
 * the active flag follows the window only during that time.
 */
#include "engine/platform/sdl/SDLAudioSession.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

#include <SDL.h>

namespace engine {

namespace {

int SDLCALL watchEvents(void* userdata, SDL_Event* event)
{
    static_cast<SDLAudioSession*>(userdata)->onEvent(*event);
    return 0;
}

}  // namespace

SDLAudioSession::SDLAudioSession()
    : _mainThread(std::this_thread::get_id()), _self(std::make_shared<SDLAudioSession*>(this))
{
}

SDLAudioSession::~SDLAudioSession()
{
    // Takes the event watch out, which holds a raw pointer to this session.
    setObserver(nullptr);
}

void SDLAudioSession::setObserver(Observer observer)
{
    _observer = std::move(observer);
    // Replacing one observer with another keeps the watch; adding it twice would report each event
    // twice.
    if (_observer && !_watching) {
        SDL_AddEventWatch(&watchEvents, this);
        _watching = true;
    } else if (!_observer && _watching) {
        SDL_DelEventWatch(&watchEvents, this);
        _watching = false;
    }
}

bool SDLAudioSession::setCategoryAmbient()
{
    _categoryAmbient = true;
    return true;
}

int SDLAudioSession::setActive()
{
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 ? 0 : ERROR_NO_AUDIO;
}

void SDLAudioSession::onEvent(const SDL_Event& event)
{
    AudioSessionNotification notification;
    if (event.type == SDL_AUDIODEVICEREMOVED && event.adevice.iscapture == 0) {
        _interruptionReported = true;
        notification.name = AudioSessionNotification::Name::Interruption;
        notification.interruptionType = AudioSessionNotification::INTERRUPTION_BEGAN;
    } else if (event.type == SDL_AUDIODEVICEADDED && event.adevice.iscapture == 0 && _interruptionReported.exchange(false)) {
        // The exchange comes last, so other events leave the flag alone, and it clears the flag as
        // it reads it: a removal followed by two additions gives one begin and one end.
        notification.name = AudioSessionNotification::Name::Interruption;
        notification.interruptionType = AudioSessionNotification::INTERRUPTION_ENDED;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        notification.name = AudioSessionNotification::Name::ApplicationWillResignActive;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED) {
        notification.name = AudioSessionNotification::Name::ApplicationDidBecomeActive;
    } else {
        return;
    }
    if (std::this_thread::get_id() == _mainThread) {
        deliver(notification);
        return;
    }
    // Device changes are reported from SDL's own threads; followers live on the main thread.
    std::weak_ptr<SDLAudioSession*> self = _self;
    Director::getInstance()->getScheduler()->performFunctionInMainThread([self, notification] {
        if (auto session = self.lock()) {
            (*session)->deliver(notification);
        }
    });
}

void SDLAudioSession::deliver(const AudioSessionNotification& notification)
{
    // Set before the observer runs, so isApplicationActive already gives the new state inside it.
    if (notification.name == AudioSessionNotification::Name::ApplicationWillResignActive) {
        _applicationActive = false;
    } else if (notification.name == AudioSessionNotification::Name::ApplicationDidBecomeActive) {
        _applicationActive = true;
    }
    if (_observer) {
        _observer(notification);
    }
}

}  // namespace engine
