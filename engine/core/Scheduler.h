#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Runs everything that happens over time, once per frame, on the main thread: one per-frame
// callback per target ordered by priority, any number of timers per target, and functions
// that other threads post to run on the main thread.
//
// Targets are neither retained nor owned: a target must remove its work before it dies.
// Work removed while an update runs stays allocated until that update ends, so removing
// oneself or a neighbour from inside a callback is safe.
class Scheduler : public Ref {
public:
    // A member function of a Ref-derived target taking the time step; cast with
    // static_cast<Scheduler::SEL_SCHEDULE>(&MyNode::tick).
    using SEL_SCHEDULE = void (Ref::*)(float);

    // A repeat count meaning "never stop" (one less than the largest unsigned 32-bit value).
    static constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;
    // The priority of the action manager's callback, so actions step before everything else.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // At most one per-frame callback per target. Scheduling again with the same priority
    // changes nothing (not even the paused flag); another priority moves the entry. Equal
    // priorities run in arrival order.
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused);

    // Per-frame callback that calls target->update(dt). The target is not retained.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    // A timer calling selector on target every interval seconds (0 = every frame), first after
    // delay, firing repeat + 1 times unless repeat is REPEAT_FOREVER. A live timer with the
    // same selector is re-armed instead of duplicated. A new target takes the paused flag;
    // an existing one keeps its own.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    // Every timer and the per-frame callback of the target.
    void unscheduleAllForTarget(void* target);
    // Everything, the action manager's callback included.
    void unscheduleAll();
    // Every timer, and the per-frame callbacks whose priority is at least minPriority.
    void unscheduleAllWithMinPriority(int minPriority);

    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isUpdateScheduled(const void* target) const;

    // Paused timers neither advance nor fire; a paused per-frame callback is skipped.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Callable from any thread: the function runs once, on the main thread, at the end of a
    // later update, in posting order. An empty function is dropped here rather than failing
    // inside the frame.
    void performFunctionInMainThread(std::function<void()> function);

    // One frame: per-frame callbacks (negative, zero, positive priorities), then timers in
    // the order their targets were first scheduled, then the posted functions.
    void update(float dt);

    // Bookkeeping, defined in Scheduler.cpp.
    struct UpdateEntry;
    struct UpdateIndexEntry;
    struct TimerRecord;

private:
    void appendUpdate(UpdateEntry** list, UpdateEntry* entry);
    void insertUpdateByPriority(UpdateEntry** list, UpdateEntry* entry);
    void addUpdateIndex(UpdateEntry** list, UpdateEntry* entry);
    void removeUpdateEntry(UpdateIndexEntry* index);
    void removeTimerRecord(TimerRecord* record);
    void stepTimers(float dt);
    void runPostedFunctions();

    float _timeScale = 1.0f;
    UpdateEntry* _updatesNegList = nullptr;
    UpdateEntry* _updates0List = nullptr;
    UpdateEntry* _updatesPosList = nullptr;
    UpdateIndexEntry* _updateIndex = nullptr;
    std::vector<UpdateEntry*> _updateDeleteList;
    TimerRecord* _timerIndex = nullptr;
    TimerRecord* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Set under the mutex, read without it: keeps the lock out of frames with nothing posted.
    std::atomic<bool> _functionsPending{false};
};

} // namespace engine
