/*
 * Gives the overridable parts of an action defaults without effect: no copy, no reverse, done at
 * once, nothing changed when stepped.
 */
#include "engine/core/Action.h"

#include "engine/base/ScriptEngineManager.h"
#include "engine/base/StringUtils.h"

namespace engine {

Action::Action() : _scriptKind(ScriptEngineManager::currentScriptKind()) {}

Action::~Action() = default;

std::string Action::getDescription() const {
    // No closing bracket: other code compares against this exact text.
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::clone() const {
    return nullptr;
}

Action* Action::reverse() const {
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

// Both pointers are set because stop() clears one, while ActionManager::removeAction still finds
// the entry through the other.
void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

} // namespace engine
