/*
 * Chooses the alert service in use and finds the button index that stands for a dismissed box.
 */
#include "engine/platform/AlertService.h"

#include "engine/platform/sdl/SDLAlertService.h"

namespace engine {

namespace {

AlertService* g_service = nullptr;

}  // namespace

AlertService* AlertService::getInstance()
{
    static SDLAlertService messageBoxes;
    // The default service is constructed on the first call even when another one is set.
    return g_service != nullptr ? g_service : &messageBoxes;
}

void AlertService::setInstance(AlertService* service)
{
    g_service = service;
}

int AlertService::cancelIndex(const Alert& alert)
{
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].cancel)
            return static_cast<int>(i);
    // An alert without buttons also gives 0.
    return 0;
}

}  // namespace engine
