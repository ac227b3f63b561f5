#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Clonable.h"

namespace engine {

class Node;

// Something that changes a node over time: started on a target, stepped once per frame with
// the frame's time step, asked whether it is done, and stopped. The base is a no-op action
// that is done at once.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    virtual std::string getDescription() const;
    // A new, autoreleased copy made from the defining parameters; tag, flags and targets start
    // fresh. Null where a class cannot copy itself.
    Action* clone() const override;
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Clears the target; the start target stays so the manager can still find the action.
    virtual void stop();
    // dt in seconds.
    virtual void step(float dt);
    // t is the progress, 0 at the start and 1 at the end.
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action();

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    int _scriptKind = 0;
};

} // namespace engine
