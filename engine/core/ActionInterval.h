#pragma once

#include "engine/core/FiniteTimeAction.h"

namespace engine {

// An action spread over its duration. Its shared step turns elapsed time into progress:
// the first step after a start counts as no time at all, and progress is clamped to 0..1.
class ActionInterval : public FiniteTimeAction {
public:
    ~ActionInterval() override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    float getElapsed() const { return _elapsed; }
    bool isFirstTick() const { return _firstTick; }

protected:
    ActionInterval() = default;
    // Any duration is kept as given; zero finishes on the first step.
    bool initWithDuration(float duration);

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

} // namespace engine
