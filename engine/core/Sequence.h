#pragma once

#include <cstdarg>

#include "engine/core/ActionInterval.h"

namespace engine {

class FiniteTimeAction;

// Runs two actions one after the other; longer chains nest: a, b, c is (a then b) then c.
// The first action takes its share of the total duration, the second the rest.
class Sequence : public ActionInterval {
public:
    // Finite actions ended by a null pointer. One action is paired with an ExtraAction; null
    // when the first is null or any pairing fails.
    static Sequence* create(FiniteTimeAction* action1, ...);
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    // Null (with a log line) when either is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getFirst() const { return _actions[0]; }
    FiniteTimeAction* getSecond() const { return _actions[1]; }
    float getSplit() const { return _split; }

protected:
    Sequence() = default;
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = -1;

private:
    // Brings the first action to its end when a step lands in the second one's share.
    void finishFirst();
};

} // namespace engine
