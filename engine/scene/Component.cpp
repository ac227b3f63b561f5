/*
 * Creates autoreleased components in two phases, deleting one whose init fails, and has the
 * constructor record the script kind current at that moment.
 */
#include "engine/scene/Component.h"

#include <new>

#include "engine/base/ScriptEngineManager.h"

namespace engine {

Component* Component::create()
{
    Component* component = new (std::nothrow) Component();
    if (component == nullptr) {
        return nullptr;
    }
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

Component::Component() : _scriptKind(ScriptEngineManager::currentScriptKind())
{
}

Component::~Component() = default;

} // namespace engine
