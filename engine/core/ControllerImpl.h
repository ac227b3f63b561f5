#pragma once

#include "engine/platform/GameControllerPlatform.h"

namespace engine {

class Controller;

// Ties one controller to its platform device and turns the device's element reports into the
// controller's key codes. Detaches itself from the device when it goes, so a report that
// arrives after the controller is gone reaches nothing.
class ControllerImpl : public GameControllerPlatform::Delegate {
public:
    explicit ControllerImpl(Controller* owner);
    ~ControllerImpl() override;

    // Installs the handlers that the device's profile calls for.
    void attach(GameControllerPlatform::DeviceId device);
    GameControllerPlatform::DeviceId getDevice() const { return _device; }

    void onButtonChanged(GameControllerPlatform::Button button,
                         const GameControllerPlatform::ElementState& state) override;
    void onTriggerValueChanged(GameControllerPlatform::Trigger trigger,
                               const GameControllerPlatform::ElementState& state) override;
    void onTriggerPressedChanged(GameControllerPlatform::Trigger trigger,
                                 const GameControllerPlatform::ElementState& state) override;
    void onAxisChanged(GameControllerPlatform::Axis axis, float value, bool analog) override;
    void onStickChanged(GameControllerPlatform::Stick stick,
                        const GameControllerPlatform::DirectionPadState& state) override;
    void onPause() override;

private:
    void reportButton(int keyCode, const GameControllerPlatform::ElementState& state);
    bool isExtended() const { return _profile == GameControllerPlatform::Profile::EXTENDED; }

    Controller* _owner;
    GameControllerPlatform* _platform = nullptr;
    GameControllerPlatform::DeviceId _device = 0;
    GameControllerPlatform::Profile _profile = GameControllerPlatform::Profile::NONE;
    bool _attached = false;
};

} // namespace engine
