#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ControllerImpl;
class EventController;
class EventDispatcher;

// One connected game controller: keeps the current and previous state of every key code and
// turns the platform's element reports into controller events on the director's first
// dispatcher. Controllers are made and deleted by the connection notifications once
// discovery has started.
class Controller {
public:
    enum Key : int {
        KEY_NONE = 0,
        LEFT_THUMBSTICK_X = 1000,
        LEFT_THUMBSTICK_Y = 1001,
        RIGHT_THUMBSTICK_X = 1002,
        RIGHT_THUMBSTICK_Y = 1003,
        RIGHT_TRIGGER_PRESSED = 1006,
        LEFT_TRIGGER_PRESSED = 1007,
        BUTTON_A = 1008,
        BUTTON_B = 1009,
        BUTTON_X = 1011,
        BUTTON_Y = 1012,
        DPAD_UP = 1014,
        DPAD_DOWN = 1015,
        DPAD_LEFT = 1016,
        DPAD_RIGHT = 1017,
        RIGHT_THUMBSTICK_UP = 1023,
        RIGHT_THUMBSTICK_DOWN = 1024,
        RIGHT_THUMBSTICK_LEFT = 1025,
        RIGHT_THUMBSTICK_RIGHT = 1026,
        LEFT_THUMBSTICK_UP = 1027,
        LEFT_THUMBSTICK_DOWN = 1028,
        LEFT_THUMBSTICK_LEFT = 1029,
        LEFT_THUMBSTICK_RIGHT = 1030,
        LEFT_SHOULDER = 1031,
        RIGHT_SHOULDER = 1032,
        LEFT_TRIGGER = 1033,
        RIGHT_TRIGGER = 1034,
        PAUSE = 1039,
        KEY_MAX = 1040,
    };

    struct KeyStatus {
        bool isPressed = false;
        float value = 0.0f;
        bool isAnalog = false;
    };

    // Every connected controller, in connection order.
    static std::vector<Controller*> allControllers;

    // From now on every connection makes a controller and every disconnection deletes one;
    // the director's scheduler collects the platform's reports once per frame. Does nothing
    // where the platform has no controller support; a second call changes nothing, so a
    // device never gets two controllers.
    static void startDiscoveryController();
    // Called by the platform's connection handlers with the platform's device id.
    static void addConnectedController(std::intptr_t device);
    static void removeDisconnectedController(std::intptr_t device);

    // The keyboard, a pad named "keyboard" with no platform device behind it: made and
    // announced as connected on its first key, so a screen a pad drives works from the keys.
    static Controller* getKeyboardController();
    // A key the keyboard maps to a pad button went down or up.
    static void onKeyboardButton(int keyCode, bool isPressed);
    // Announces the keyboard's disconnection and deletes it; nothing when it was never used.
    static void removeKeyboardController();
    // The controller whose report came last; null before any report or once it has gone.
    static Controller* getLastUsed();

    Controller();
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const std::string& getDeviceName() const { return _deviceName; }
    // The platform device behind this controller; 0 before it is connected.
    std::intptr_t getPlatformDevice() const;
    bool isKeyboard() const { return _isKeyboard; }
    // Both motors at strengths 0..1 for the given time; false when the device has none.
    bool rumble(float lowFrequency, float highFrequency, unsigned durationMs);

    // Reading a key code that has no entry yet makes a cleared one.
    const KeyStatus& getKeyStatus(int keyCode);
    const KeyStatus& getPreviousKeyStatus(int keyCode);
    // Replaces the whole status; the one it replaces becomes the previous one.
    void setKeyStatus(int keyCode, const KeyStatus& status);

    // A button report: the status tables change, then the key event goes out.
    void onButtonEvent(int keyCode, bool isPressed, bool isAnalog, float value);
    // An axis report: value and analog flag change, the pressed flag stays.
    void onAxisEvent(int axisCode, bool isAnalog, float value);

private:
    static void schedulePolling();
    void init();
    void registerHandlers(std::intptr_t device);
    void onConnected();
    void onDisconnected();

    std::unordered_map<int, KeyStatus> _allKeyStatus;
    std::unordered_map<int, KeyStatus> _allKeyPrevStatus;
    std::string _deviceName;
    bool _isKeyboard = false;
    ControllerImpl* _impl = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventController* _connectEvent = nullptr;
    EventController* _keyEvent = nullptr;
    EventController* _axisEvent = nullptr;
};

} // namespace engine
