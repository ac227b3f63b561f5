/*
 * Finishes in a single step: step hands full progress to update, which sets the done flag that
 * startWithTarget clears for another run.
 */
#include "engine/core/ActionInstant.h"

namespace engine {

ActionInstant::~ActionInstant() = default;

bool ActionInstant::isDone() const {
    return _done;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    update(1.0f);
}

void ActionInstant::update(float) {
    _done = true;
}

} // namespace engine
