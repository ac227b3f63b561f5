#include "engine/core/Repeat.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/core/ActionInstant.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (action == nullptr) {
        return nullptr;
    }
    auto* result = new (std::nothrow) Repeat();
    if (result == nullptr) {
        return nullptr;
    }
    result->initWithAction(action, times);
    result->autorelease();
    return result;
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    _total = 0;
    action->retain();
    _innerAction = action;
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    return true;
}

Repeat::~Repeat() {
    if (_innerAction != nullptr) {
        _innerAction->release();
    }
}

Repeat* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(_innerAction->clone()), _times);
}

Repeat* Repeat::reverse() const {
    return create(static_cast<FiniteTimeAction*>(_innerAction->reverse()), _times);
}

bool Repeat::isDone() const {
    return _total == _times;
}

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    _innerAction->stop();
    ActionInterval::stop();
}

bool Repeat::completeRepetition(float t) {
    _innerAction->update(1.0f);
    ++_total;
    _innerAction->stop();
    _innerAction->startWithTarget(_target);
    _nextDt = _innerAction->getDuration() / _duration * static_cast<float>(_total + 1);
    return !(_nextDt > t);
}

void Repeat::update(float t) {
    // Written as "below the boundary" so that an instant inner action, whose boundary is not
    // a number, takes the counting branch and runs once per repetition instead of never
    // finishing.
    if (t < _nextDt) {
        _innerAction->update(std::fmod(static_cast<float>(_times) * t, 1.0f));
        return;
    }
    while (_total < _times && completeRepetition(t)) {
    }
    if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
        // The last repetition ends exactly at the end.
        _innerAction->update(1.0f);
        ++_total;
    }
    if (_actionInstant) {
        return;
    }
    if (_total == _times) {
        _innerAction->stop();
        return;
    }
    // A step that crossed a boundary: the inner action continues at its own progress within
    // the repetition now running, as every other step hands it.
    _innerAction->update(std::fmod(static_cast<float>(_times) * t, 1.0f));
}

} // namespace engine
