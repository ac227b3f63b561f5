#pragma once

#include <unordered_map>

namespace engine {

// One game controller and the state of its key codes. This holds the two status tables the
// controller listener reads; discovery, the platform handlers and the events a controller
// sends join it with the controller support itself.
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

    Controller();
    virtual ~Controller();

    // Reading a key code that has no entry yet makes a cleared one.
    const KeyStatus& getKeyStatus(int keyCode);
    const KeyStatus& getPreviousKeyStatus(int keyCode);

    // A button report: the status it replaces becomes the previous one.
    void setKeyStatus(int keyCode, const KeyStatus& status);

private:
    std::unordered_map<int, KeyStatus> _allKeyStatus;
    std::unordered_map<int, KeyStatus> _allKeyPrevStatus;
};

} // namespace engine
