/*
 * Feeds one platform device's element reports to its controller as key codes. After attach has
 * stored the device's profile and set this object as the device's delegate, each callback checks
 * that profile, maps the platform's enumerator to a key code and calls the owner's onButtonEvent
 * or onAxisEvent. Buttons need a profile other than NONE, triggers, axes and sticks need EXTENDED,
 * and pause needs only a listed controller. The owner is a plain pointer, so it must stay valid
 * while reports can arrive.
 */
#include "engine/core/ControllerImpl.h"

#include <algorithm>

#include "engine/core/Controller.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

using Platform = GameControllerPlatform;

int keyForButton(Platform::Button button)
{
    switch (button) {
    case Platform::Button::A:
        return Controller::BUTTON_A;
    case Platform::Button::B:
        return Controller::BUTTON_B;
    case Platform::Button::X:
        return Controller::BUTTON_X;
    case Platform::Button::Y:
        return Controller::BUTTON_Y;
    case Platform::Button::LEFT_SHOULDER:
        return Controller::LEFT_SHOULDER;
    case Platform::Button::RIGHT_SHOULDER:
        return Controller::RIGHT_SHOULDER;
    case Platform::Button::DPAD_UP:
        return Controller::DPAD_UP;
    case Platform::Button::DPAD_DOWN:
        return Controller::DPAD_DOWN;
    case Platform::Button::DPAD_LEFT:
        return Controller::DPAD_LEFT;
    case Platform::Button::DPAD_RIGHT:
        return Controller::DPAD_RIGHT;
    }
    // Reached only by a value outside the enumerators above; onButtonChanged then still reports
    // it, under KEY_NONE.
    return Controller::KEY_NONE;
}

int keyForAxis(Platform::Axis axis)
{
    switch (axis) {
    case Platform::Axis::LEFT_X:
        return Controller::LEFT_THUMBSTICK_X;
    case Platform::Axis::LEFT_Y:
        return Controller::LEFT_THUMBSTICK_Y;
    case Platform::Axis::RIGHT_X:
        return Controller::RIGHT_THUMBSTICK_X;
    case Platform::Axis::RIGHT_Y:
        return Controller::RIGHT_THUMBSTICK_Y;
    }
    return Controller::KEY_NONE;
}

// A pressed direction counts only while it outweighs both directions across it, so a
// diagonal push reports the stronger direction alone.
bool dominates(const Platform::ElementState& direction, const Platform::ElementState& across1,
               const Platform::ElementState& across2)
{
    // An unpressed direction passes at once, so a release gets through whatever the other values
    // are. The comparison is strict: left at 0.7 against up at 0.5 passes, while at 0.5 each
    // neither of the two does.
    return !direction.pressed || (direction.value > across1.value && direction.value > across2.value);
}

} // namespace

ControllerImpl::ControllerImpl(Controller* owner) : _owner(owner) {}

ControllerImpl::~ControllerImpl()
{
    // Before attach there is no platform pointer to call and no delegate to take away.
    if (_attached) {
        _platform->setDelegate(_device, nullptr);
    }
}

void ControllerImpl::attach(Platform::DeviceId device)
{
    _platform = Platform::getInstance();
    _device = device;
    // Read before the delegate is set, so a report that arrives right away is already filtered by
    // the right profile.
    _profile = _platform->getProfile(device);
    // The pause button is listened to whatever the profile.
    _platform->setDelegate(device, this);
    _attached = true;
}

void ControllerImpl::reportButton(int keyCode, const Platform::ElementState& state)
{
    _owner->onButtonEvent(keyCode, state.pressed, state.analog, state.value);
}

void ControllerImpl::onButtonChanged(Platform::Button button, const Platform::ElementState& state)
{
    if (_profile != Platform::Profile::NONE) {
        reportButton(keyForButton(button), state);
    }
}

void ControllerImpl::onTriggerValueChanged(Platform::Trigger trigger, const Platform::ElementState& state)
{
    if (isExtended()) {
        const int key = trigger == Platform::Trigger::LEFT ? Controller::LEFT_TRIGGER : Controller::RIGHT_TRIGGER;
        // The analog value travels as an axis event under the trigger's own code; its pressed
        // state goes separately, as a button event under the *_TRIGGER_PRESSED code.
        _owner->onAxisEvent(key, state.analog, state.value);
    }
}

void ControllerImpl::onTriggerPressedChanged(Platform::Trigger trigger, const Platform::ElementState& state)
{
    if (isExtended()) {
        const int key = trigger == Platform::Trigger::LEFT ? Controller::LEFT_TRIGGER_PRESSED
                                                           : Controller::RIGHT_TRIGGER_PRESSED;
        reportButton(key, state);
    }
}

void ControllerImpl::onAxisChanged(Platform::Axis axis, float value, bool analog)
{
    if (isExtended()) {
        _owner->onAxisEvent(keyForAxis(axis), analog, value);
    }
}

void ControllerImpl::onStickChanged(Platform::Stick stick, const Platform::DirectionPadState& pad)
{
    if (!isExtended()) {
        return;
    }
    const bool right = stick == Platform::Stick::RIGHT;
    const int up = right ? Controller::RIGHT_THUMBSTICK_UP : Controller::LEFT_THUMBSTICK_UP;
    const int down = right ? Controller::RIGHT_THUMBSTICK_DOWN : Controller::LEFT_THUMBSTICK_DOWN;
    const int left = right ? Controller::RIGHT_THUMBSTICK_LEFT : Controller::LEFT_THUMBSTICK_LEFT;
    const int rightKey = right ? Controller::RIGHT_THUMBSTICK_RIGHT : Controller::LEFT_THUMBSTICK_RIGHT;
    // Each direction is judged alone against the pair across it, so a centred stick with nothing
    // pressed sends four releases.
    if (dominates(pad.left, pad.up, pad.down)) {
        reportButton(left, pad.left);
    }
    if (dominates(pad.right, pad.up, pad.down)) {
        reportButton(rightKey, pad.right);
    }
    if (dominates(pad.up, pad.right, pad.left)) {
        reportButton(up, pad.up);
    }
    if (dominates(pad.down, pad.right, pad.left)) {
        reportButton(down, pad.down);
    }
}

void ControllerImpl::onPause()
{
    const auto& all = Controller::allControllers;
    // The match is by device id, so a pause for a device that is no longer in the list is logged
    // and dropped.
    const bool listed = std::any_of(all.begin(), all.end(), [this](Controller* controller) {
        return controller->getPlatformDevice() == _device;
    });
    if (!listed) {
        printLog("Could not find the controller");
        return;
    }
    // The callback carries no state and no release follows it, so both halves are sent here.
    // Without the second call the key would stay pressed.
    _owner->onButtonEvent(Controller::PAUSE, true, false, 1.0f);
    _owner->onButtonEvent(Controller::PAUSE, false, false, 0.0f);
}

} // namespace engine
