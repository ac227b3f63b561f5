/*
 * Restarts an inner interval action each time it finishes, so the repetition never ends by itself.
 * Starting hands the target to the inner action, and each step forwards the frame time and checks
 * whether a new run is due. The inner action is retained from initialisation until destruction.
 */
#include "engine/core/RepeatForever.h"

#include <cmath>
#include <new>

#include "engine/platform/Log.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* result = new (std::nothrow) RepeatForever();
    return autoreleaseIfInitialised(result, result != nullptr && result->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (action == nullptr) {
        printLog("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    action->retain();
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_innerAction != nullptr) {
        _innerAction->release();
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(_innerAction->clone()));
}

RepeatForever* RepeatForever::reverse() const {
    return create(static_cast<ActionInterval*>(_innerAction->reverse()));
}

bool RepeatForever::isDone() const {
    return false;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    float duration = _innerAction->getDuration();
    // A duration of zero stops here, before it could become the divisor of fmod.
    if (!_innerAction->isDone() || !(duration > 0.0f)) {
        return;
    }
    // With a duration of 2 and 7 elapsed, the overshoot is 5 and fmod leaves 1, so whole missed
    // runs are dropped.
    float overshoot = _innerAction->getElapsed() - duration;
    if (overshoot > duration) {
        overshoot = std::fmod(overshoot, duration);
    }
    _innerAction->startWithTarget(_target);
    // The restart's first tick counts no time; the overshoot goes in after it.
    _innerAction->step(0.0f);
    _innerAction->step(overshoot);
}

} // namespace engine
