#pragma once

#include "engine/core/Action.h"

namespace engine {

class ActionInterval;

// Runs an interval action at a different rate: every time step is multiplied by the speed
// factor before it reaches the wrapped action. Done when the wrapped action is.
class Speed : public Action {
public:
    // Null (with a log line) when action is null.
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }

protected:
    Speed() = default;
    bool initWithAction(ActionInterval* action, float speed);

    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr;
};

} // namespace engine
