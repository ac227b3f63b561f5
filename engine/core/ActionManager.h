#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {

class Action;
class Node;

// Owns every running action, keeps them per target node and steps them each frame. The
// Director schedules update() at the lowest priority so actions move before anything else.
//
// Each target is retained while it has an entry; a target that only the manager still holds
// loses its actions at its next visit in update(). Every operation may be called from inside
// an action's step, including removing the stepping action or all actions of any node.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target at once (even when paused). A new entry takes the paused
    // flag; an existing entry keeps its own.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    virtual void removeAllActionsFromTarget(Node* target);
    // Removes the first occurrence, found through the action's start target.
    virtual void removeAction(Action* action);
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    virtual void removeActionsByFlags(unsigned int flags, Node* target);

    // The first action with the tag in the target's entry, whatever its start target.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual long getNumberOfRunningActionsInTarget(const Node* target) const;
    virtual long getNumberOfRunningActions() const;
    virtual long getNumberOfRunningActionsByTag(const Node* target, int tag) const;

    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    virtual bool isTargetPaused(const Node* target) const;
    // Pauses every unpaused entry; returns exactly the targets this call paused.
    virtual RefVector<Node> pauseAllRunningActions();
    virtual void resumeTargets(const RefVector<Node>& targets);

    virtual void update(float dt);

    // One record per target; defined in ActionManager.cpp.
    struct TargetEntry;

private:
    TargetEntry* findEntry(const Node* target) const;
    void removeActionAtIndex(long index, TargetEntry* entry);
    // Removes the actions whose original target is `target` and that `matches` accepts.
    template <class Matches>
    void removeActionsOfTarget(Node* target, Matches matches);
    void deleteEntry(TargetEntry* entry);
    void stepEntry(TargetEntry* entry, float dt);

    TargetEntry* _targets = nullptr;
    TargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace engine
