#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// What the engine's controllers need of the platform's game-controller support: connection
// and disconnection of devices, what a device is, and its element changes. Values arrive
// already normalised: buttons and triggers 0..1, stick axes -1..1 with up and right
// positive. Everything is delivered on the main thread from poll().
class GameControllerPlatform {
public:
    // Names one connected device for as long as it stays connected.
    using DeviceId = std::intptr_t;
    using ConnectionHandler = std::function<void(DeviceId)>;

    // Which elements a device offers: a full pad with sticks and triggers, a plain pad with a
    // direction pad, face buttons and shoulders, or nothing but its menu button.
    enum class Profile { NONE = 0, GAMEPAD = 1, EXTENDED = 2 };

    // Product categories a platform may report; any other device reports its own product name.
    static constexpr const char* CATEGORY_DUALSHOCK4 = "DualShock 4";
    static constexpr const char* CATEGORY_DUALSENSE = "DualSense";
    static constexpr const char* CATEGORY_XBOX_ONE = "Xbox One";
    static constexpr const char* CATEGORY_SIRI_REMOTE_1ST_GEN = "Siri Remote (1st Generation)";
    static constexpr const char* CATEGORY_SIRI_REMOTE_2ND_GEN = "Siri Remote (2nd Generation)";
    static constexpr const char* CATEGORY_CONTROL_CENTER_REMOTE = "Control Center Remote";
    static constexpr const char* CATEGORY_SWITCH_PRO = "Switch Pro Controller";

    enum class Button { A, B, X, Y, LEFT_SHOULDER, RIGHT_SHOULDER, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT };
    enum class Trigger { LEFT, RIGHT };
    enum class Axis { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y };
    enum class Stick { LEFT, RIGHT };

    struct ElementState {
        bool pressed = false;
        float value = 0.0f;
        bool analog = false;
    };

    // A stick read as a direction pad: each direction's share of the stick's deflection.
    struct DirectionPadState {
        ElementState up;
        ElementState down;
        ElementState left;
        ElementState right;
    };

    // Receives one device's reports. A delegate is detached before it goes away, so the
    // platform never reports to a freed one.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onButtonChanged(Button button, const ElementState& state) = 0;
        // Every change of a trigger's value.
        virtual void onTriggerValueChanged(Trigger trigger, const ElementState& state) = 0;
        // Only when a trigger crosses its pressed threshold.
        virtual void onTriggerPressedChanged(Trigger trigger, const ElementState& state) = 0;
        virtual void onAxisChanged(Axis axis, float value, bool analog) = 0;
        // Every change of either axis of the stick.
        virtual void onStickChanged(Stick stick, const DirectionPadState& state) = 0;
        // The menu button was pressed.
        virtual void onPause() = 0;
    };

    virtual ~GameControllerPlatform();

    // The platform in use: SDL's game-controller layer unless a test installed another.
    static GameControllerPlatform* getInstance();
    // Installs a platform (null restores the default) and returns the one installed before
    // (null when that was the default).
    static GameControllerPlatform* setInstance(GameControllerPlatform* platform);

    // False where the platform has no game-controller support at all.
    virtual bool isAvailable() = 0;
    // Replaces any earlier pair of handlers; devices already present are reported as
    // connections too.
    virtual void observeConnections(ConnectionHandler onConnect, ConnectionHandler onDisconnect) = 0;
    virtual std::string getProductCategory(DeviceId device) = 0;
    virtual Profile getProfile(DeviceId device) = 0;
    // Reports of the device go to the delegate from now on; null detaches, and reports that
    // arrive for the device afterwards are dropped.
    virtual void setDelegate(DeviceId device, Delegate* delegate) = 0;
    // Hands over what happened since the last call. Main thread, once per frame.
    virtual void poll() = 0;
    // Runs the device's two motors (strengths 0..1) for a while; false when it has none.
    virtual bool rumble(DeviceId device, float lowFrequency, float highFrequency, unsigned durationMs)
    {
        return false;
    }
};

} // namespace engine
