/*
 * Keeps running actions in a hash table with one entry per target and steps them from update.
 * addAction creates the entry, retains the target and starts the action; once an entry is empty,
 * deleteEntry frees it and gives that retain back. Because a step may add or remove actions
 * itself, update marks the entry it is visiting so that removal only empties it, and stepEntry
 * marks the running action so that removal keeps it alive until its step returns. Paused entries
 * stay in the table and are merely not stepped.
 */
#include "engine/core/ActionManager.h"

#include <uthash.h>

#include "engine/base/RefArray.h"
#include "engine/core/Action.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::TargetEntry {
    RefArray* actions = nullptr;
    Node* target = nullptr;
    // Position of the stepping loop; a removal at or before it pulls it back so that no action is
    // skipped.
    long actionIndex = 0;
    Action* currentAction = nullptr;
    // Set when the running action was removed and retained; stepEntry then owes it one release.
    bool currentActionSalvaged = false;
    bool paused = false;
    // Needed by uthash; its next pointer also serves to walk the entries.
    UT_hash_handle hh;
};

namespace {

constexpr std::int64_t kActionCapacity = 4;

Action* actionAt(const RefArray* actions, long index) {
    return static_cast<Action*>(actions->items[index]);
}

long actionCount(const RefArray* actions) {
    return actions == nullptr ? 0 : static_cast<long>(actions->count);
}

} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// Compares the pointer's value without following it. Null finds nothing, since addAction refuses a
// null target.
ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const {
    TargetEntry* entry = nullptr;
    HASH_FIND_PTR(_targets, &target, entry);
    return entry;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        entry = new TargetEntry;
        entry->paused = paused;
        // Balanced by the release in deleteEntry, so the target cannot die while its entry is in
        // the table.
        target->retain();
        entry->target = target;
        // The table hashes the entry's target field, so that field has to be filled in before
        // this.
        HASH_ADD_PTR(_targets, target, entry);
    }
    if (entry->actions == nullptr) {
        entry->actions = refArrayCreate(kActionCapacity);
    } else if (entry->actions->count == entry->actions->capacity) {
        refArrayDoubleCapacity(entry->actions);
    }
    refArrayAppend(entry->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    TargetEntry* entry = _targets;
    while (entry != nullptr) {
        // Read first, because the removal may free the entry.
        auto* next = static_cast<TargetEntry*>(entry->hh.next);
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return;
    }
    // The salvaged flag allows one retain per step at most, matching the single release in
    // stepEntry.
    Action* running = entry->currentAction;
    if (running != nullptr && entry->actions != nullptr && refArrayContains(entry->actions, running) &&
        !entry->currentActionSalvaged) {
        // It is inside its own step: keep it alive until the step returns.
        running->retain();
        entry->currentActionSalvaged = true;
    }
    if (entry->actions != nullptr) {
        refArrayReleaseAll(entry->actions);
    }
    if (entry == _currentTarget) {
        // update still reads this entry after stepping it, so it is left empty for update to
        // delete.
        _currentTargetSalvaged = true;
    } else {
        deleteEntry(entry);
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (entry == nullptr || entry->actions == nullptr) {
        return;
    }
    std::int64_t index = refArrayIndexOf(entry->actions, action);
    if (index != -1) {
        removeActionAtIndex(static_cast<long>(index), entry);
    }
}

// May free the entry along with its last action, so callers must not touch the entry after that.
void ActionManager::removeActionAtIndex(long index, TargetEntry* entry) {
    Action* action = actionAt(entry->actions, index);
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        action->retain();
        entry->currentActionSalvaged = true;
    }
    refArrayRemoveAt(entry->actions, index, true);
    // Later actions move down one place. With actionIndex 2 and index 0 removed it becomes 1, and
    // the loop's increment brings it back to 2, where the former item 3 now lies.
    if (entry->actionIndex >= index) {
        --entry->actionIndex;
    }
    if (entry->actions->count == 0) {
        if (entry == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteEntry(entry);
        }
    }
}

void ActionManager::deleteEntry(TargetEntry* entry) {
    refArrayFree(entry->actions);
    HASH_DEL(_targets, entry);
    Node* target = entry->target;
    delete entry;
    // Last: the target may die here, and its destructor asks this manager about itself.
    target->release();
}

// Removes the first action that has both the tag and this original target. It returns at once, as
// the removal may have freed the entry the loop reads.
void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* entry = target == nullptr ? nullptr : findEntry(target);
    if (entry == nullptr) {
        return;
    }
    for (long i = 0; i < actionCount(entry->actions); ++i) {
        Action* action = actionAt(entry->actions, i);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, entry);
            return;
        }
    }
}

// After a removal i stays put because the next action slides into its place: taking B out of A, B,
// C at i = 1 puts C at 1.
template <class Matches>
void ActionManager::removeActionsOfTarget(Node* target, Matches matches) {
    TargetEntry* entry = target == nullptr ? nullptr : findEntry(target);
    if (entry == nullptr) {
        return;
    }
    long i = 0;
    while (i < actionCount(entry->actions)) {
        Action* action = actionAt(entry->actions, i);
        if (!matches(action) || action->getOriginalTarget() != target) {
            ++i;
            continue;
        }
        // Removing the last action may free the entry.
        bool last = entry->actions->count == 1;
        removeActionAtIndex(i, entry);
        if (last) {
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    removeActionsOfTarget(target, [tag](const Action* action) { return action->getTag() == tag; });
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0) {
        return;
    }
    // One shared bit is enough: flags 6 match a mask of 2, flags 4 do not.
    removeActionsOfTarget(
        target, [flags](const Action* action) { return (action->getFlags() & flags) != 0; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return nullptr;
    }
    for (long i = 0; i < actionCount(entry->actions); ++i) {
        Action* action = actionAt(entry->actions, i);
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

long ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* entry = findEntry(target);
    return entry == nullptr ? 0 : actionCount(entry->actions);
}

// Sums the arrays of all entries, paused ones included.
long ActionManager::getNumberOfRunningActions() const {
    long count = 0;
    for (TargetEntry* entry = _targets; entry != nullptr; entry = static_cast<TargetEntry*>(entry->hh.next)) {
        count += actionCount(entry->actions);
    }
    return count;
}

long ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    TargetEntry* entry = findEntry(target);
    if (entry == nullptr) {
        return 0;
    }
    long count = 0;
    for (long i = 0; i < actionCount(entry->actions); ++i) {
        if (actionAt(entry->actions, i)->getTag() == tag) {
            ++count;
        }
    }
    return count;
}

// Without an entry nothing is remembered; the paused argument of a later addAction decides
// instead.
void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = findEntry(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = findEntry(target)) {
        entry->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    TargetEntry* entry = findEntry(target);
    return entry != nullptr && entry->paused;
}

RefVector<Node> ActionManager::pauseAllRunningActions() {
    RefVector<Node> paused;
    for (TargetEntry* entry = _targets; entry != nullptr; entry = static_cast<TargetEntry*>(entry->hh.next)) {
        // Entries already paused are left out, so handing the result to resumeTargets does not
        // wake them.
        if (!entry->paused) {
            entry->paused = true;
            paused.pushBack(entry->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const RefVector<Node>& targets) {
    for (Node* target : targets) {
        resumeTarget(target);
    }
}

void ActionManager::stepEntry(TargetEntry* entry, float dt) {
    // The count is read anew each time: steps add and remove actions of this entry.
    for (entry->actionIndex = 0; entry->actionIndex < actionCount(entry->actions); ++entry->actionIndex) {
        Action* action = actionAt(entry->actions, entry->actionIndex);
        entry->currentAction = action;
        if (action == nullptr) {
            continue;
        }
        // Cleared for each action, or a mark left by the previous one would keep a removal from
        // retaining this one.
        entry->currentActionSalvaged = false;
        action->step(dt);
        if (entry->currentActionSalvaged) {
            // Removed during its own step, which kept it alive until now.
            action->release();
        } else if (action->isDone()) {
            // The removal methods do not call stop(); an action gets it here, when it reports that
            // it is done.
            action->stop();
            // Cleared before removeAction, which would otherwise retain the action as if it were
            // still stepping, with no release to follow.
            entry->currentAction = nullptr;
            removeAction(action);
        }
        entry->currentAction = nullptr;
    }
}

void ActionManager::update(float dt) {
    TargetEntry* entry = _targets;
    while (entry != nullptr) {
        _currentTarget = entry;
        // The mark alone does not delete the entry: a step that removes everything and then adds
        // one action leaves a count of 1, so the entry stays.
        _currentTargetSalvaged = false;
        // Paused and empty entries are not stepped but still reach the deletion check below.
        if (!entry->paused && actionCount(entry->actions) > 0) {
            stepEntry(entry, dt);
        }
        // Read after the pass: entries added during it are visited in this frame too.
        auto* next = static_cast<TargetEntry*>(entry->hh.next);
        // A target that only this manager still holds is dropped with its actions.
        if ((_currentTargetSalvaged && actionCount(entry->actions) == 0) ||
            entry->target->getReferenceCount() == 1) {
            // Cleared first, since the target's destructor may call back into this manager once
            // the entry is freed.
            _currentTarget = nullptr;
            deleteEntry(entry);
        }
        entry = next;
    }
    _currentTarget = nullptr;
}

} // namespace engine
