/*
 * Keeps the list of controllers, with the keyboard as one of them, and turns input reports into
 * events. The platform's connection handlers create and delete entries, and a per-frame poll
 * drives the reports. A report arrives at onButtonEvent or onAxisEvent, which marks the controller
 * as last used, moves the key's current status to the previous one, stores the new one and
 * dispatches an event. Each controller owns three event objects and reuses them, so their fields
 * describe just the latest report.
 */
#include "engine/core/Controller.h"

#include <algorithm>
#include <new>

#include "engine/core/ControllerImpl.h"
#include "engine/core/Director.h"
#include "engine/core/EventController.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/platform/Log.h"

namespace engine {

// The list owns its entries: a controller taken out of it is deleted right after.
std::vector<Controller*> Controller::allControllers;

namespace {

Controller* lastUsed = nullptr;
Controller* keyboard = nullptr;

using Platform = GameControllerPlatform;

// Known product categories get the short names the game classifies by; anything else keeps
// the platform's own text.
std::string deviceNameFor(const std::string& category)
{
    static const std::pair<const char*, const char*> names[] = {
        {Platform::CATEGORY_DUALSHOCK4, "dualShock4"},
        {Platform::CATEGORY_DUALSENSE, "dualSense"},
        {Platform::CATEGORY_XBOX_ONE, "xboxOne"},
        {Platform::CATEGORY_SIRI_REMOTE_1ST_GEN, "siriFirstGen"},
        {Platform::CATEGORY_SIRI_REMOTE_2ND_GEN, "siriSecondGen"},
        {Platform::CATEGORY_CONTROL_CENTER_REMOTE, "iOSRemote"},
    };
    for (const auto& [known, name] : names) {
        if (category == known) {
            return name;
        }
    }
    return category;
}

Controller* findController(std::intptr_t device)
{
    for (Controller* controller : Controller::allControllers) {
        // The keyboard's device 0 is also a real joystick's first id.
        if (!controller->isKeyboard() && controller->getPlatformDevice() == device) {
            return controller;
        }
    }
    return nullptr;
}

} // namespace

void Controller::startDiscoveryController()
{
    Platform* platform = Platform::getInstance();
    // Without a usable platform neither the handlers nor the poll are set up.
    if (platform == nullptr || !platform->isAvailable()) {
        return;
    }
    // The platform keeps one pair of handlers, so starting again cannot double them.
    platform->observeConnections(&Controller::addConnectedController, &Controller::removeDisconnectedController);
    schedulePolling();
}

void Controller::schedulePolling()
{
    // Reports reach the game once per frame, after the actions stepped and before any game
    // update runs; one entry per target, so starting again keeps a single poll.
    static char pollTarget;
    // The address of pollTarget identifies the entry to the scheduler; its value is not used.
    Director::getInstance()->getScheduler()->schedulePerFrame(
        [](float) { Platform::getInstance()->poll(); }, &pollTarget, Scheduler::PRIORITY_SYSTEM + 1, false);
}

void Controller::addConnectedController(std::intptr_t device)
{
    // A device reported twice keeps its first controller, and no second connection event is sent.
    if (findController(device) != nullptr) {
        return;
    }
    auto* controller = new (std::nothrow) Controller();
    if (controller == nullptr) {
        return;
    }
    // Listed and named before onConnected, so listeners hearing of the connection can already find
    // the controller and read its device name.
    allControllers.push_back(controller);
    controller->registerHandlers(device);
    controller->onConnected();
}

void Controller::removeDisconnectedController(std::intptr_t device)
{
    Controller* controller = findController(device);
    if (controller == nullptr) {
        printLog("disconnect:Could not find the controller");
        return;
    }
    // Listeners still see the controller, listed, while they hear of the disconnection.
    controller->onDisconnected();
    allControllers.erase(std::find(allControllers.begin(), allControllers.end(), controller));
    delete controller;
}

Controller* Controller::getKeyboardController()
{
    // The first request makes the keyboard and announces it, so a first key press sends a
    // connection event ahead of its button event.
    if (keyboard == nullptr) {
        keyboard = new Controller();
        keyboard->_isKeyboard = true;
        keyboard->_deviceName = "keyboard";
        allControllers.push_back(keyboard);
        keyboard->onConnected();
    }
    return keyboard;
}

void Controller::onKeyboardButton(int keyCode, bool isPressed)
{
    // A key is either down or up, so a press is reported as 1 and a release as 0, both marked as
    // not analog.
    getKeyboardController()->onButtonEvent(keyCode, isPressed, false, isPressed ? 1.0f : 0.0f);
}

void Controller::removeKeyboardController()
{
    if (keyboard == nullptr) {
        return;
    }
    Controller* leaving = keyboard;
    // Announced while still listed and still returned by getKeyboardController, so a listener
    // asking for the keyboard gets this one and does not make another.
    leaving->onDisconnected();
    allControllers.erase(std::find(allControllers.begin(), allControllers.end(), leaving));
    keyboard = nullptr;
    delete leaving;
}

Controller* Controller::getLastUsed()
{
    return lastUsed;
}

bool Controller::rumble(float lowFrequency, float highFrequency, unsigned durationMs)
{
    Platform* platform = Platform::getInstance();
    // The keyboard's device number can also be a joystick's, so rumbling by that number could
    // reach the wrong device.
    if (_isKeyboard || platform == nullptr) {
        return false;
    }
    return platform->rumble(getPlatformDevice(), lowFrequency, highFrequency, durationMs);
}

Controller::Controller() : _impl(new ControllerImpl(this))
{
    init();
}

Controller::~Controller()
{
    // Keeps getLastUsed from returning a deleted controller; it gives null until another one
    // reports input.
    if (lastUsed == this) {
        lastUsed = nullptr;
    }
    delete _impl;
    delete _connectEvent;
    delete _keyEvent;
    delete _axisEvent;
}

void Controller::init()
{
    // Covers the codes from LEFT_THUMBSTICK_X up to, but not including, KEY_MAX, so the first
    // report of a key already has a defined previous status.
    for (int key = LEFT_THUMBSTICK_X; key < KEY_MAX; ++key) {
        _allKeyStatus[key] = KeyStatus();
        _allKeyPrevStatus[key] = KeyStatus();
    }
    _eventDispatcher = Director::getInstance()->getEventDispatcher();
    using Kind = EventController::ControllerEventType;
    _connectEvent = new EventController(Kind::CONNECTION, this, false);
    _keyEvent = new EventController(Kind::BUTTON_STATUS_CHANGED, this, 0);
    _axisEvent = new EventController(Kind::AXIS_STATUS_CHANGED, this, 0);
}

std::intptr_t Controller::getPlatformDevice() const
{
    return _impl->getDevice();
}

void Controller::registerHandlers(std::intptr_t device)
{
    _deviceName = deviceNameFor(Platform::getInstance()->getProductCategory(device));
    _impl->attach(device);
}

void Controller::onConnected()
{
    _connectEvent->setConnectStatus(true);
    _eventDispatcher->dispatchEvent(_connectEvent);
}

void Controller::onDisconnected()
{
    _connectEvent->setConnectStatus(false);
    _eventDispatcher->dispatchEvent(_connectEvent);
}

const Controller::KeyStatus& Controller::getKeyStatus(int keyCode)
{
    // keyCode must lie in the range that init fills. The reference leads into the table, so it
    // shows later reports too; copy the status to keep it.
    return _allKeyStatus[keyCode];
}

const Controller::KeyStatus& Controller::getPreviousKeyStatus(int keyCode)
{
    return _allKeyPrevStatus[keyCode];
}

void Controller::setKeyStatus(int keyCode, const KeyStatus& status)
{
    // Must come before the overwrite, or both tables would hold the new status. After a key press
    // and release, the current status is not pressed with value 0 and the previous one is pressed
    // with value 1.
    _allKeyPrevStatus[keyCode] = _allKeyStatus[keyCode];
    _allKeyStatus[keyCode] = status;
}

void Controller::onButtonEvent(int keyCode, bool isPressed, bool isAnalog, float value)
{
    lastUsed = this;
    // Stored before the dispatch, so listeners that ask for the key's status get the new one.
    setKeyStatus(keyCode, KeyStatus{isPressed, value, isAnalog});
    _keyEvent->setStopped(false);
    _keyEvent->setKeyCode(keyCode);
    _eventDispatcher->dispatchEvent(_keyEvent);
}

void Controller::onAxisEvent(int axisCode, bool isAnalog, float value)
{
    lastUsed = this;
    _allKeyPrevStatus[axisCode] = _allKeyStatus[axisCode];
    // Only the value and the analog mark change; isPressed keeps what was stored before.
    KeyStatus& status = _allKeyStatus[axisCode];
    status.value = value;
    status.isAnalog = isAnalog;
    // One listener stopping one axis report must not silence every later one.
    _axisEvent->setStopped(false);
    _axisEvent->setKeyCode(axisCode);
    _eventDispatcher->dispatchEvent(_axisEvent);
}

} // namespace engine
