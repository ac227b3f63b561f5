/*
 * Wraps an interval action and forwards start, step, stop and the done check to it, changing only
 * the time step. The wrapper takes one reference in initWithAction and gives it back in the
 * destructor. clone and reverse build a new wrapper with the same factor around the inner action's
 * own clone or reverse.
 */
#include "engine/core/Speed.h"

#include <new>

#include "engine/core/ActionInterval.h"
#include "engine/platform/Log.h"

namespace engine {

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* result = new (std::nothrow) Speed();
    return autoreleaseIfInitialised(result, result != nullptr && result->initWithAction(action, speed));
}

Speed::~Speed() {
    if (_innerAction != nullptr) {
        _innerAction->release();
    }
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (action == nullptr) {
        printLog("Speed::initWithAction error: action is nullptr!");
        return false;
    }
    // Pairs with the release in the destructor.
    action->retain();
    _innerAction = action;
    _speed = speed;
    return true;
}

Speed* Speed::clone() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return create(static_cast<ActionInterval*>(_innerAction->clone()), _speed);
}

Speed* Speed::reverse() const {
    if (_innerAction == nullptr) {
        return nullptr;
    }
    return create(static_cast<ActionInterval*>(_innerAction->reverse()), _speed);
}

bool Speed::isDone() const {
    return _innerAction->isDone();
}

void Speed::startWithTarget(Node* target) {
    if (target == nullptr || _innerAction == nullptr) {
        printLog("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!",
                 static_cast<void*>(target), static_cast<void*>(_innerAction));
        return;
    }
    Action::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Speed::stop() {
    if (_innerAction != nullptr) {
        _innerAction->stop();
    }
    // The inner action stops before the base class, the mirror of the start order.
    Action::stop();
}

void Speed::step(float dt) {
    // With a speed of 2, a dt of 0.1 advances the inner action by 0.2; a speed of 0 passes it 0.
    _innerAction->step(dt * _speed);
}

} // namespace engine
