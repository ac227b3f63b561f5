#pragma once

#include <functional>
#include <string>

#include "game/ui/ControllerType.h"

namespace engine {
class Controller;
}

// The kind of the controller the player uses now: the focus managers feed it on every
// connection and key press, and the prompts and the tutorial read it. One per process.
class ControllerManager {
public:
    static ControllerManager& instance();

    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // A connection only names the kind while none is known: plugging in a second pad must not
    // change the prompts before that pad is used.
    void detectControllerType(engine::Controller* controller);
    // A key press: the kind follows whichever controller pressed last, back to none for an
    // unknown one.
    void updateControllerType(engine::Controller* controller);

    ControllerType getType() const { return type; }
    bool isPlayStation() const;
    bool isSwitchPro() const;
    bool isSiriRemote() const;
    bool isSiriSecondGen() const;

    // Called with the new kind whenever it changes; assigned and emptied by its users.
    std::function<void(ControllerType)> onTypeChanged;

private:
    ControllerManager() = default;
    void store(ControllerType changed);

    ControllerType type = ControllerType::none;
};

// Exact, case-sensitive names only: a look-alike name is an unknown controller.
ControllerType controllerTypeFromName(const std::string& deviceName);
// Null counts as an unknown controller.
ControllerType controllerTypeFromName(const engine::Controller* controller);
