/*
 * Turns a controller's device name into a kind and keeps the latest one for the whole process.
 * Connections and key presses both end in store, the one place that changes the kind and tells the
 * listener. The questions about families of controllers are answered from that stored kind.
 */
#include "game/ui/ControllerManager.h"

#include <utility>

#include "engine/core/Controller.h"

ControllerType controllerTypeFromName(const std::string& deviceName)
{
    static const std::pair<const char*, ControllerType> names[] = {
        {"siriFirstGen", ControllerType::siriFirstGen},
        {"siriSecondGen", ControllerType::siriSecondGen},
        {"iOSRemote", ControllerType::iOSRemote},
        {"dualShock4", ControllerType::dualShock4},
        {"dualSense", ControllerType::dualSense},
        {"xboxOne", ControllerType::xboxOne},
        {"Switch Pro Controller", ControllerType::switchPro},
        {"mfi", ControllerType::mfi},
    };
    for (const auto& [name, kind] : names) {
        // Compares the text, not the pointers, as the left side is a std::string.
        if (deviceName == name)
            return kind;
    }
    return ControllerType::none;
}

ControllerType controllerTypeFromName(const engine::Controller* controller)
{
    if (controller == nullptr)
        return ControllerType::none;
    return controllerTypeFromName(controller->getDeviceName());
}

ControllerManager& ControllerManager::instance()
{
    static ControllerManager manager;
    return manager;
}

void ControllerManager::detectControllerType(engine::Controller* controller)
{
    // With dualSense known, connecting an xboxOne changes nothing here; its first key press does,
    // through updateControllerType.
    if (type != ControllerType::none)
        return;
    store(controllerTypeFromName(controller));
}

void ControllerManager::updateControllerType(engine::Controller* controller)
{
    store(controllerTypeFromName(controller));
}

void ControllerManager::store(ControllerType changed)
{
    // Repeated presses on the same controller stop here, so the listener hears only real changes.
    if (changed == type)
        return;
    // Set before the call, so a listener that asks getType or isSiriRemote already gets the new
    // kind.
    type = changed;
    if (onTypeChanged)
        onTypeChanged(changed);
}

bool ControllerManager::isPlayStation() const
{
    return type == ControllerType::dualShock4 || type == ControllerType::dualSense;
}

bool ControllerManager::isSwitchPro() const
{
    return type == ControllerType::switchPro;
}

bool ControllerManager::isSiriRemote() const
{
    return type == ControllerType::siriFirstGen || type == ControllerType::siriSecondGen ||
           type == ControllerType::iOSRemote;
}

bool ControllerManager::isSiriSecondGen() const
{
    return type == ControllerType::siriSecondGen;
}
