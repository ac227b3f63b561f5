#pragma once

#include "engine/core/Scheduler.h"
#include "engine/core/Timer.h"

namespace engine {

// A timer that calls a member function of its target. Neither the target nor the scheduler
// is retained.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector(Scheduler* scheduler, Ref* target, Scheduler::SEL_SCHEDULE selector);
    ~TimerTargetSelector() override;

    void trigger(float dt) override;
    void cancel() override;

    Scheduler::SEL_SCHEDULE getSelector() const { return _selector; }

private:
    Ref* _target;
    Scheduler::SEL_SCHEDULE _selector;
};

} // namespace engine
