#pragma once

#include "engine/core/ActionInterval.h"

namespace engine {

class FiniteTimeAction;

// Runs an action a given number of times in a row; its duration is the inner duration times
// the count. Done after the last repetition.
class Repeat : public ActionInterval {
public:
    // Null when action is null.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    unsigned int getTimes() const { return _times; }
    unsigned int getTotal() const { return _total; }

protected:
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;

private:
    // Ends the running repetition and starts the next; true when t is still past the new
    // boundary and the loop should go on.
    bool completeRepetition(float t);
};

} // namespace engine
