#pragma once

#include "engine/core/ActionInterval.h"

namespace engine {

// Runs an interval action over and over until removed; the time one run overshoots becomes
// the start of the next. Never done, and removing it does not stop the inner action.
class RepeatForever : public ActionInterval {
public:
    // Null (with a log line) when action is null.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return _innerAction; }

protected:
    RepeatForever() = default;
    bool initWithAction(ActionInterval* action);

    ActionInterval* _innerAction = nullptr;
};

} // namespace engine
