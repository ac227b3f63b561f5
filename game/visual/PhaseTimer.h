#pragma once

#include <array>

#include "game/visual/Timer.h"

// Up to four timers run one after another, read as one eased value moving through five key
// values K0..K4 (pop-ins that overshoot and settle). The three-phase operations use K0, K1,
// K2 and K4 and leave timer 4 and K3 alone. Once its phases are done a read gives exactly 1.
struct PhaseTimer {
    PhaseTimer();

    void setThreePhases(float d0, float d1, float d2, float k0, float k1, float k2, float k4);
    void setFourPhases(float d0, float d1, float d2, float d3, float k0, float k1, float k2, float k3, float k4);
    // Half of the total for phase 1, a quarter each for phases 2 and 3.
    void setThreePhasesSplit(float total, float k0, float k1, float k2, float k4);
    // 0 -> 1 + overshoot -> 1 - overshoot -> 1.
    void setPopIn(float total, float overshoot);

    // Advances only the first phase that is not done; its excess time is dropped.
    void update(float dt);
    float getValue() const;
    float getValueInOut() const;
    float getValueFourPhases() const;
    void reset();
    void finish();
    // Timers 1 to 3; the fourth is not looked at.
    bool isDone() const;
    bool isDoneFourPhases() const;
    float getTotalDuration() const;

    std::array<Timer, 4> timers;
    std::array<float, 5> values;

private:
    using Ease = float (*)(float t, float b, float c, float d);
    float readPhases(int phaseCount, Ease first, Ease rest) const;
};
