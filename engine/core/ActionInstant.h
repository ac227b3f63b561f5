#pragma once

#include "engine/core/FiniteTimeAction.h"

namespace engine {

// An action with no duration: its one step completes it.
class ActionInstant : public FiniteTimeAction {
public:
    ~ActionInstant() override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ActionInstant() = default;

    bool _done = false;
};

} // namespace engine
