/*
 * Opens game controllers through SDL and reports their connections, sticks, triggers and buttons
 * to handlers and per-device delegates. An event watch copies controller events into a locked
 * queue from whatever thread SDL uses; poll takes the queue and delivers it, so reports are made
 * on the polling thread. Nothing is connected until the state has been started, by isAvailable or
 * observeConnections, and poll is then called regularly. Devices are keyed by SDL's instance id,
 * which stays with a controller while its index may shift.
 */
#include "engine/platform/sdl/SDLGameControllerPlatform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

namespace {

using Platform = GameControllerPlatform;

// What is remembered of one open controller between events. SDL reports one axis at a time, so
// both coordinates of a stick are kept to rebuild its pad, and the pressed flags are kept because
// the thresholds depend on the previous state.
struct Device {
    SDL_GameController* controller = nullptr;
    Platform::Delegate* delegate = nullptr;
    float stickX[2] = {0.0f, 0.0f};
    float stickY[2] = {0.0f, 0.0f};
    Platform::DirectionPadState sticks[2];
    bool triggerPressed[2] = {false, false};
};

SDLGameControllerPlatform* s_instance = nullptr;

bool isControllerEvent(Uint32 type)
{
    return type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED ||
           type == SDL_CONTROLLERAXISMOTION || type == SDL_CONTROLLERBUTTONDOWN || type == SDL_CONTROLLERBUTTONUP;
}

float normalised(Sint16 raw)
{
    // The raw range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back
    // to -1.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// Pressed from the press threshold on, released only below the release threshold.
bool pressedWithHysteresis(bool wasPressed, float value)
{
    // With the release threshold below the press threshold, a value between them keeps the earlier
    // state, so a stick or trigger resting near one does not flicker.
    if (wasPressed) {
        return value >= SDLGameControllerPlatform::RELEASE_THRESHOLD;
    }
    return value >= SDLGameControllerPlatform::PRESS_THRESHOLD;
}

void updateDirection(Platform::ElementState& direction, float value)
{
    direction.value = value;
    direction.analog = true;
    direction.pressed = pressedWithHysteresis(direction.pressed, value);
}

void updateStickPad(Platform::DirectionPadState& pad, float x, float y)
{
    // All four directions are updated each time, so the side the stick has left is released: x =
    // -0.4 gives left 0.4 and right 0.
    updateDirection(pad.right, std::max(x, 0.0f));
    updateDirection(pad.left, std::max(-x, 0.0f));
    updateDirection(pad.up, std::max(y, 0.0f));
    updateDirection(pad.down, std::max(-y, 0.0f));
}

// Returns false and leaves the output untouched for a button without an entry, so the caller must
// check the result before using it.
bool buttonFor(Uint8 sdlButton, Platform::Button& button)
{
    static const std::pair<Uint8, Platform::Button> table[] = {
        {SDL_CONTROLLER_BUTTON_A, Platform::Button::A},
        {SDL_CONTROLLER_BUTTON_B, Platform::Button::B},
        {SDL_CONTROLLER_BUTTON_X, Platform::Button::X},
        {SDL_CONTROLLER_BUTTON_Y, Platform::Button::Y},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Platform::Button::LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Platform::Button::RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Platform::Button::DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Platform::Button::DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Platform::Button::DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Platform::Button::DPAD_RIGHT},
    };
    for (const auto& [sdl, ours] : table) {
        if (sdl == sdlButton) {
            button = ours;
            return true;
        }
    }
    return false;
}

} // namespace

struct SDLGameControllerPlatform::State {
    bool started = false;
    bool scanPending = false;
    ConnectionHandler onConnect;
    ConnectionHandler onDisconnect;
    std::map<SDL_JoystickID, Device> devices;
    std::mutex queueMutex;
    std::vector<SDL_Event> queue;

    // SDL may push events from any thread that pumps; they wait here for poll().
    static int SDLCALL watch(void* userdata, SDL_Event* event)
    {
        auto* state = static_cast<State*>(userdata);
        // This may run on another thread, so it touches nothing but the queue, and that under the
        // lock.
        if (isControllerEvent(event->type)) {
            std::lock_guard<std::mutex> lock(state->queueMutex);
            state->queue.push_back(*event);
        }
        return 0;
    }

    // Repeated calls do nothing once started, and after a failure the next call tries again.
    // Controllers already plugged in may be announced before the watch exists, so a scan is left
    // for the first poll.
    bool start()
    {
        if (started) {
            return true;
        }
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            return false;
        }
        SDL_AddEventWatch(&State::watch, this);
        started = true;
        scanPending = true;
        return true;
    }

    void stop()
    {
        if (!started) {
            return;
        }
        // Devices are closed while the subsystem still runs, each with its disconnect report. The
        // first entry is fetched anew each round because disconnect erases it.
        while (!devices.empty()) {
            disconnect(devices.begin()->first);
        }
        SDL_DelEventWatch(&State::watch, this);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started = false;
        // Cleared after the watch is gone, so no late event is left over for a later start.
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.clear();
    }

    Device* find(DeviceId id)
    {
        auto it = devices.find(static_cast<SDL_JoystickID>(id));
        return it == devices.end() ? nullptr : &it->second;
    }

    // Looked up anew before every report, since a report may detach the delegate.
    Delegate* delegateOf(DeviceId id)
    {
        Device* device = find(id);
        return device != nullptr ? device->delegate : nullptr;
    }

    // Connects every controller SDL lists that is not open yet. Scanning, rather than
    // trusting an added event's device index, stays right when devices come and go between
    // two polls.
    void scan()
    {
        scanPending = false;
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (!SDL_IsGameController(index)) {
                continue;
            }
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            // A negative id means the index no longer names a device; an id already in the map is
            // open and must not be reported twice.
            if (id < 0 || devices.count(id) != 0) {
                continue;
            }
            SDL_GameController* controller = SDL_GameControllerOpen(index);
            if (controller == nullptr) {
                continue;
            }
            // Stored before the handler runs, so the handler can already call setDelegate or
            // getProfile with this id.
            devices[id].controller = controller;
            if (ConnectionHandler handler = onConnect) {
                handler(id);
            }
        }
    }

    void disconnect(DeviceId id)
    {
        if (find(id) == nullptr) {
            return;
        }
        // The device is still open and listed during this call, so the handler can query it and
        // detach its delegate. An unknown id has already returned above without a report.
        if (ConnectionHandler handler = onDisconnect) {
            handler(id);
        }
        // Looked up again, since the handler may have changed the map.
        if (Device* device = find(id)) {
            SDL_GameControllerClose(device->controller);
            devices.erase(static_cast<SDL_JoystickID>(id));
        }
    }

    void onAxis(const SDL_ControllerAxisEvent& event)
    {
        // Without a delegate the movement is not recorded either, so stick and trigger state stays
        // as it was when last reported.
        Device* device = find(event.which);
        if (device == nullptr || device->delegate == nullptr) {
            return;
        }
        switch (event.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            onStickAxis(event.which, Stick::LEFT, Axis::LEFT_X, normalised(event.value), true);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // SDL's vertical axes grow downwards; the sign is turned so that up is positive: a raw
            // 32767, fully down, becomes -1.
            onStickAxis(event.which, Stick::LEFT, Axis::LEFT_Y, -normalised(event.value), false);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            onStickAxis(event.which, Stick::RIGHT, Axis::RIGHT_X, normalised(event.value), true);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            onStickAxis(event.which, Stick::RIGHT, Axis::RIGHT_Y, -normalised(event.value), false);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            onTrigger(event.which, Trigger::LEFT, normalised(event.value));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            onTrigger(event.which, Trigger::RIGHT, normalised(event.value));
            break;
        default:
            break;
        }
    }

    // Relies on onAxis having found the device, as the lookup here is not checked for null.
    void onStickAxis(DeviceId id, Stick stick, Axis axis, float value, bool isX)
    {
        const int side = static_cast<int>(stick);
        Device* device = find(id);
        (isX ? device->stickX : device->stickY)[side] = value;
        updateStickPad(device->sticks[side], device->stickX[side], device->stickY[side]);
        // A copy, because the first report may lead to the device being removed before the second
        // uses the pad.
        const DirectionPadState pad = device->sticks[side];
        if (Delegate* delegate = delegateOf(id)) {
            delegate->onAxisChanged(axis, value, true);
        }
        if (Delegate* delegate = delegateOf(id)) {
            delegate->onStickChanged(stick, pad);
        }
    }

    void onTrigger(DeviceId id, Trigger trigger, float value)
    {
        const int side = static_cast<int>(trigger);
        Device* device = find(id);
        const bool wasPressed = device->triggerPressed[side];
        const bool pressed = pressedWithHysteresis(wasPressed, value);
        // Stored before the reports, so nothing here touches the device after a delegate has run.
        // The value is reported on every event, the pressed change only when a threshold is
        // crossed.
        device->triggerPressed[side] = pressed;
        const ElementState state{pressed, value, true};
        if (Delegate* delegate = delegateOf(id)) {
            delegate->onTriggerValueChanged(trigger, state);
        }
        if (pressed != wasPressed) {
            if (Delegate* delegate = delegateOf(id)) {
                delegate->onTriggerPressedChanged(trigger, state);
            }
        }
    }

    void onButton(const SDL_ControllerButtonEvent& event)
    {
        Delegate* delegate = delegateOf(event.which);
        if (delegate == nullptr) {
            return;
        }
        const bool down = event.state == SDL_PRESSED;
        // Start is a pause request rather than a button: its press is reported once and its
        // release is swallowed.
        if (event.button == SDL_CONTROLLER_BUTTON_START) {
            if (down) {
                delegate->onPause();
            }
            return;
        }
        Button button;
        if (buttonFor(event.button, button)) {
            // These buttons are digital, so the value is 1 or 0 and the analog flag is false.
            delegate->onButtonChanged(button, ElementState{down, down ? 1.0f : 0.0f, false});
        }
    }

    void deliver(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // One scan may connect several controllers; the added events that follow for them then
            // find nothing new.
            scan();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removal SDL gives the instance id here, not the device index an added event
            // carries, so it can be looked up directly.
            disconnect(event.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            onAxis(event.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            onButton(event.cbutton);
            break;
        default:
            break;
        }
    }
};

SDLGameControllerPlatform* SDLGameControllerPlatform::getInstance()
{
    // Created on the first call, and again on the first call after destroyInstance. Creation is
    // not locked, so first use must not race between threads.
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) SDLGameControllerPlatform();
    }
    return s_instance;
}

void SDLGameControllerPlatform::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

SDLGameControllerPlatform::SDLGameControllerPlatform() : _state(std::make_unique<State>()) {}

SDLGameControllerPlatform::~SDLGameControllerPlatform()
{
    // Reports the remaining devices as disconnected and removes the watch before the state it
    // points to is freed.
    _state->stop();
}

bool SDLGameControllerPlatform::isAvailable()
{
    // Asking starts the subsystem if need be; true means it runs, not that a controller is
    // connected.
    return _state->start();
}

void SDLGameControllerPlatform::observeConnections(ConnectionHandler onConnect, ConnectionHandler onDisconnect)
{
    // The handlers are in place before the start, and the first connections are reported by the
    // next poll. Devices already open are not reported again to handlers set later.
    _state->onConnect = std::move(onConnect);
    _state->onDisconnect = std::move(onDisconnect);
    _state->start();
}

std::string SDLGameControllerPlatform::getProductCategory(DeviceId device)
{
    Device* found = _state->find(device);
    if (found == nullptr) {
        return std::string();
    }
    switch (SDL_GameControllerGetType(found->controller)) {
    case SDL_CONTROLLER_TYPE_PS4:
        return CATEGORY_DUALSHOCK4;
    case SDL_CONTROLLER_TYPE_PS5:
        return CATEGORY_DUALSENSE;
    case SDL_CONTROLLER_TYPE_XBOXONE:
        return CATEGORY_XBOX_ONE;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        return CATEGORY_SWITCH_PRO;
    default:
        break;
    }
    // Types without a category of their own are given by the controller's name, or an empty string
    // if SDL has none.
    const char* name = SDL_GameControllerName(found->controller);
    return name != nullptr ? name : "";
}

GameControllerPlatform::Profile SDLGameControllerPlatform::getProfile(DeviceId device)
{
    Device* found = _state->find(device);
    if (found == nullptr) {
        return Profile::NONE;
    }
    SDL_GameController* controller = found->controller;
    // A horizontal axis on both sides stands for two sticks and is tested first, since such a
    // controller usually has an A button too.
    if (SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) &&
        SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX)) {
        return Profile::EXTENDED;
    }
    if (SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_A)) {
        return Profile::GAMEPAD;
    }
    return Profile::NONE;
}

void SDLGameControllerPlatform::setDelegate(DeviceId device, Delegate* delegate)
{
    if (Device* found = _state->find(device)) {
        found->delegate = delegate;
    }
}

void SDLGameControllerPlatform::poll()
{
    if (!_state->started) {
        return;
    }
    // A window's view drains SDL's queue at the start of every tick, which pumps the pads'
    // events into the watch; only without one is there nobody else to pump them.
    if (SDL_GL_GetCurrentWindow() == nullptr) {
        SDL_PumpEvents();
    }
    std::vector<SDL_Event> events;
    {
        std::lock_guard<std::mutex> lock(_state->queueMutex);
        // Taken in one swap so that reports run without the lock: a handler that pumped events
        // would otherwise block on it in the watch. Events arriving meanwhile wait for the next
        // poll.
        events.swap(_state->queue);
    }
    // The watch has its copies; without a window loop draining SDL's queue these would pile up.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    // Before the queued events, so that input from a controller present at the start finds its
    // device open.
    if (_state->scanPending) {
        _state->scan();
    }
    for (const SDL_Event& event : events) {
        _state->deliver(event);
    }
}

bool SDLGameControllerPlatform::rumble(DeviceId device, float lowFrequency, float highFrequency,
                                       unsigned durationMs)
{
    Device* found = _state->find(device);
    if (found == nullptr) {
        return false;
    }
    // Clamped first, since converting a float outside the target's range is undefined; 0.5 becomes
    // 32767, the fraction being cut off.
    auto strength = [](float value) { return static_cast<Uint16>(std::clamp(value, 0.0f, 1.0f) * 65535.0f); };
    return SDL_GameControllerRumble(found->controller, strength(lowFrequency), strength(highFrequency),
                                    durationMs) == 0;
}

int SDLGameControllerPlatform::getDeviceCount() const
{
    return static_cast<int>(_state->devices.size());
}

} // namespace engine
