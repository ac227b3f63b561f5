/*
 * Plays two actions in turn by mapping the sequence's own progress, 0 to 1, onto one half at a
 * time. Starting works out the split point from the durations. Each update then picks the half,
 * closes the other one when the boundary was crossed, starts the new one and hands it its local
 * progress. _last remembers the half updated last, with -1 for neither.
 */
#include "engine/core/Sequence.h"

#include <cfloat>
#include <new>

#include "engine/core/ActionInstant.h"
#include "engine/core/ExtraAction.h"
#include "engine/platform/Log.h"

namespace engine {

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    Sequence* result = createWithVariableList(action1, args);
    va_end(args);
    return result;
}

// Each further action wraps the chain so far, and the list must end with a null pointer or reading
// runs past the arguments. A lone action gets a partner too, so the result is a Sequence even
// then.
Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    if (action1 == nullptr) {
        return nullptr;
    }
    FiniteTimeAction* next = va_arg(args, FiniteTimeAction*);
    if (next == nullptr) {
        return createWithTwoActions(action1, ExtraAction::create());
    }
    FiniteTimeAction* result = action1;
    while (next != nullptr) {
        result = createWithTwoActions(result, next);
        next = va_arg(args, FiniteTimeAction*);
    }
    return static_cast<Sequence*>(result);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* result = new (std::nothrow) Sequence();
    return autoreleaseIfInitialised(result, result != nullptr && result->initWithTwoActions(first, second));
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (first == nullptr || second == nullptr) {
        printLog("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    initWithDuration(first->getDuration() + second->getDuration());
    first->retain();
    second->retain();
    _actions[0] = first;
    _actions[1] = second;
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions) {
        if (action != nullptr) {
            action->release();
        }
    }
}

Sequence* Sequence::clone() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        return nullptr;
    }
    return create(static_cast<FiniteTimeAction*>(_actions[0]->clone()),
                  static_cast<FiniteTimeAction*>(_actions[1]->clone()), static_cast<FiniteTimeAction*>(nullptr));
}

Sequence* Sequence::reverse() const {
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        return nullptr;
    }
    return createWithTwoActions(static_cast<FiniteTimeAction*>(_actions[1]->reverse()),
                                static_cast<FiniteTimeAction*>(_actions[0]->reverse()));
}

bool Sequence::isDone() const {
    // A sequence ending in an instant action is done only once that action has run.
    if (dynamic_cast<ActionInstant*>(_actions[1]) != nullptr) {
        return _done && _actions[1]->isDone();
    }
    return _done;
}

void Sequence::startWithTarget(Node* target) {
    if (target == nullptr) {
        printLog("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (_actions[0] == nullptr || _actions[1] == nullptr) {
        printLog("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // A first action of 1 in a total of 4 gives a split of 0.25. One of no length gives 0, so
    // updates from 0 on go straight to the second half, and finishFirst runs the first on the way.
    if (_duration > FLT_EPSILON) {
        float firstDuration = _actions[0]->getDuration();
        _split = firstDuration > FLT_EPSILON ? firstDuration / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    _last = -1;
}

// Only the half in progress is stopped; finishFirst has already stopped the first when the second
// is running.
void Sequence::stop() {
    if (_last != -1 && _actions[_last] != nullptr) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::finishFirst() {
    if (_last == -1) {
        // A large step skipped the first action entirely.
        _actions[0]->startWithTarget(_target);
        _actions[0]->update(1.0f);
        _actions[0]->stop();
    } else if (_last == 0) {
        _actions[0]->update(1.0f);
        _actions[0]->stop();
    }
}

void Sequence::update(float t) {
    int found = 0;
    float local = 0.0f;
    if (t < _split) {
        local = _split != 0.0f ? t / _split : 1.0f;
        if (_last == 1) {
            // Running backwards through the boundary.
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // With a split of 0.25, t = 0.625 gives 0.375 / 0.75 = 0.5. A split of 1 would divide by
        // zero, so the second half then gets its end value.
        local = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
        finishFirst();
    }
    if (found == _last && _actions[found]->isDone()) {
        return;
    }
    // The second half starts only after finishFirst, so it begins from the target as the first one
    // left it.
    if (found != _last) {
        _actions[found]->startWithTarget(_target);
    }
    _actions[found]->update(local);
    _last = found;
}

} // namespace engine
