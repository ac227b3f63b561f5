/*
 * Turns a timer's firing into a member-function call on its target, and cancels by asking the
 * scheduler to unschedule the same selector and target.
 */
#include "engine/core/TimerTargetSelector.h"

namespace engine {

TimerTargetSelector::TimerTargetSelector(Scheduler* scheduler, Ref* target, Scheduler::SEL_SCHEDULE selector)
    : _target(target), _selector(selector) {
    // Assigned in the body because a base-class member can't go in this initialiser list.
    _scheduler = scheduler;
}

TimerTargetSelector::~TimerTargetSelector() = default;

void TimerTargetSelector::trigger(float dt) {
    if (_target != nullptr && _selector != nullptr) {
        (_target->*_selector)(dt);
    }
}

void TimerTargetSelector::cancel() {
    _scheduler->unschedule(_selector, _target);
}

} // namespace engine
