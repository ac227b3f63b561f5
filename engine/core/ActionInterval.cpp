#include "engine/core/ActionInterval.h"

#include <cmath>

namespace engine {

ActionInterval::~ActionInterval() = default;

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const {
    return _done;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        // The frame that started the action has already passed; its time does not count.
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // fmin/fmax drop a NaN operand: a zero duration's 0/0 on the first step becomes 1.
    float progress = std::fmax(0.0f, std::fmin(1.0f, _elapsed / _duration));
    update(progress);
    _done = _elapsed >= _duration;
}

} // namespace engine
