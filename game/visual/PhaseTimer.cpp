/*
 * Moves a value through three or four timed phases, easing between neighbouring entries of a table
 * of key values. Each update feeds only the first unfinished timer, and a read looks for that same
 * timer, so the phases run strictly in order. The three-phase setup leaves the fourth timer and
 * the key at index 3 untouched, and therefore pairs with the three-phase reads and isDone.
 */
#include "game/visual/PhaseTimer.h"

#include "game/visual/Easing.h"

PhaseTimer::PhaseTimer()
{
    // With all keys equal, a timer that has not been set up reads as 1.
    values.fill(1.0f);
}

void PhaseTimer::setThreePhases(float d0, float d1, float d2, float k0, float k1, float k2, float k4)
{
    values[0] = k0;
    values[1] = k1;
    values[2] = k2;
    values[4] = k4;
    timers[0].setDuration(d0);
    timers[1].setDuration(d1);
    timers[2].setDuration(d2);
}

void PhaseTimer::setFourPhases(float d0, float d1, float d2, float d3, float k0, float k1, float k2, float k3,
                               float k4)
{
    values = {k0, k1, k2, k3, k4};
    timers[0].setDuration(d0);
    timers[1].setDuration(d1);
    timers[2].setDuration(d2);
    timers[3].setDuration(d3);
}

void PhaseTimer::setThreePhasesSplit(float total, float k0, float k1, float k2, float k4)
{
    // Half of the time goes to the first phase and a quarter to each of the others: 0.4 splits
    // into 0.2, 0.1 and 0.1.
    const float first = total * 0.5f;
    const float rest = (total - first) * 0.5f;
    setThreePhases(first, rest, rest, k0, k1, k2, k4);
}

void PhaseTimer::setPopIn(float total, float overshoot)
{
    // An overshoot of 0.1 takes the value from 0 up to 1.1, back to 0.9 and then to 1.
    setThreePhasesSplit(total, 0.0f, 1.0f + overshoot, 1.0f - overshoot, 1.0f);
}

void PhaseTimer::update(float dt)
{
    for (Timer& timer : timers)
        if (!timer.isDone()) {
            // At most one phase moves per call; what is left of dt when a phase ends is not passed
            // on to the next.
            timer.update(dt);
            return;
        }
}

// A phase that is read is not at its end, so its duration is above 0.
float PhaseTimer::readPhases(int phaseCount, Ease first, Ease rest) const
{
    for (int phase = 0; phase < phaseCount; ++phase) {
        const Timer& timer = timers[static_cast<std::size_t>(phase)];
        if (timer.isDone())
            continue;
        const Ease ease = phase == 0 ? first : rest;
        const float from = values[static_cast<std::size_t>(phase)];
        // The three-phase reads skip K3: their last phase heads for K4.
        const std::size_t toIndex = phaseCount == 3 && phase == 2 ? 4 : static_cast<std::size_t>(phase) + 1;
        // The ease turns elapsed time into a fraction of the way to the next key: from 1.1 to 0.9
        // with a fraction of 0.25 gives 1.05.
        return from + ease(timer.elapsed, 0.0f, 1.0f, timer.duration) * (values[toIndex] - from);
    }
    // Once the phases are over the result is 1 whatever the last key was, so a last key other than
    // 1 makes the value jump at the end.
    return 1.0f;
}

float PhaseTimer::getValue() const
{
    return readPhases(3, easeInQuad, easeInQuad);
}

float PhaseTimer::getValueInOut() const
{
    return readPhases(3, easeInQuad, easeInOutQuad);
}

float PhaseTimer::getValueFourPhases() const
{
    return readPhases(4, easeInOutQuad, easeInOutQuad);
}

void PhaseTimer::reset()
{
    for (Timer& timer : timers)
        timer.reset();
}

void PhaseTimer::finish()
{
    for (Timer& timer : timers)
        timer.finish();
}

bool PhaseTimer::isDone() const
{
    // The fourth timer is left out on purpose of the three-phase reads; a four-phase run is over
    // only when isDoneFourPhases says so.
    return timers[0].isDone() && timers[1].isDone() && timers[2].isDone();
}

bool PhaseTimer::isDoneFourPhases() const
{
    return isDone() && timers[3].isDone();
}

float PhaseTimer::getTotalDuration() const
{
    return timers[0].duration + timers[1].duration + timers[2].duration + timers[3].duration;
}
