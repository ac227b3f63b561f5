/*
 * Keeps per-frame callbacks in three linked lists, for negative, zero and positive priorities,
 * with a hash from target to list entry, and keeps timers in a second hash with one record per
 * target. An update walks the lists, then the timer records, then runs the posted functions.
 * Callbacks may add or remove work during these walks, so per-frame entries are unlinked at once
 * but freed after the timers, and the timer record being stepped is only flagged. Apart from the
 * queue of posted functions nothing is locked, so the other calls belong on the updating thread.
 */
#include "engine/core/Scheduler.h"

#include <new>
#include <utility>

#include <uthash.h>
#include <utlist.h>

#include "engine/base/RefArray.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerTargetSelector.h"

namespace engine {

struct Scheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    std::function<void(float)> callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// Finds a target's entry without walking the lists. It keeps the address of the list head, not its
// value, because removing the first entry has to change that head.
struct Scheduler::UpdateIndexEntry {
    UpdateEntry** list = nullptr;
    UpdateEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

// The loop position lives here rather than in a local variable so that unschedule can correct it
// while a callback is running. currentTimer is set only while that timer's update runs.
struct Scheduler::TimerRecord {
    RefArray* timers = nullptr;
    void* target = nullptr;
    int timerIndex = 0;
    Timer* currentTimer = nullptr;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {

constexpr std::int64_t kTimerCapacity = 10;
constexpr std::size_t kPostedCapacity = 30;

template <class Index>
Index* findByTarget(Index* head, const void* target) {
    Index* found = nullptr;
    HASH_FIND_PTR(head, &target, found);
    return found;
}

TimerTargetSelector* asSelectorTimer(Ref* timer) {
    return dynamic_cast<TimerTargetSelector*>(timer);
}

} // namespace

Scheduler::Scheduler() {
    _functionsToPerform.reserve(kPostedCapacity);
}

// INT_MIN as the lower bound matches every priority, so both timers and per-frame callbacks go.
// Posted functions still waiting are dropped without being run.
Scheduler::~Scheduler() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority, bool paused) {
    if (UpdateIndexEntry* existing = findByTarget(_updateIndex, target)) {
        if (existing->entry->priority == priority) {
            return;
        }
        unscheduleUpdate(target);
    }
    auto* entry = new UpdateEntry;
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    if (priority == 0) {
        appendUpdate(&_updates0List, entry);
    } else {
        insertUpdateByPriority(priority < 0 ? &_updatesNegList : &_updatesPosList, entry);
    }
}

void Scheduler::appendUpdate(UpdateEntry** list, UpdateEntry* entry) {
    DL_APPEND(*list, entry);
    addUpdateIndex(list, entry);
}

void Scheduler::insertUpdateByPriority(UpdateEntry** list, UpdateEntry* entry) {
    UpdateEntry* later = *list;
    // Going past equal priorities keeps arrival order: a new 3 put into 1, 3, 5 lands between the
    // 3 and the 5.
    while (later != nullptr && later->priority <= entry->priority) {
        later = later->next;
    }
    if (later == nullptr) {
        DL_APPEND(*list, entry);
    } else {
        DL_PREPEND_ELEM(*list, later, entry);
    }
    addUpdateIndex(list, entry);
}

void Scheduler::addUpdateIndex(UpdateEntry** list, UpdateEntry* entry) {
    auto* index = new UpdateIndexEntry;
    index->list = list;
    index->entry = entry;
    index->target = entry->target;
    HASH_ADD_PTR(_updateIndex, target, index);
}

void Scheduler::removeUpdateEntry(UpdateIndexEntry* index) {
    UpdateEntry* entry = index->entry;
    // Unlinking leaves the entry's own next link alone, so a walk holding it goes on.
    DL_DELETE(*index->list, entry);
    // During an update the walk may have saved this entry as its next one, so freeing waits until
    // the lists and the timers, whose callbacks can also end up here, are finished.
    if (_updateHashLocked) {
        entry->markedForDeletion = true;
        _updateDeleteList.push_back(entry);
    } else {
        delete entry;
    }
    HASH_DEL(_updateIndex, index);
    delete index;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (target == nullptr) {
        return;
    }
    if (UpdateIndexEntry* index = findByTarget(_updateIndex, target)) {
        removeUpdateEntry(index);
    }
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    void* key = target;
    TimerRecord* record = findByTarget(_timerIndex, key);
    if (record == nullptr) {
        record = new TimerRecord;
        record->target = key;
        record->paused = paused;
        HASH_ADD_PTR(_timerIndex, target, record);
    }
    if (record->timers == nullptr) {
        record->timers = refArrayCreate(kTimerCapacity);
    } else {
        for (std::int64_t i = 0; i < record->timers->count; ++i) {
            TimerTargetSelector* timer = asSelectorTimer(record->timers->items[i]);
            // An exhausted timer with the same selector is not re-armed; a new one is added beside
            // it.
            if (timer != nullptr && timer->getSelector() == selector && !timer->isExhausted()) {
                timer->setupTimerWithInterval(interval, repeat, delay);
                return;
            }
        }
        refArrayEnsureExtraCapacity(record->timers, 1);
    }
    auto* timer = new (std::nothrow) TimerTargetSelector(this, target, selector);
    if (timer == nullptr) {
        return;
    }
    timer->setupTimerWithInterval(interval, repeat, delay);
    refArrayAppend(record->timers, timer);
    timer->release();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    TimerRecord* record = findByTarget(_timerIndex, static_cast<void*>(target));
    if (record == nullptr || record->timers == nullptr) {
        return;
    }
    for (std::int64_t i = 0; i < record->timers->count; ++i) {
        TimerTargetSelector* timer = asSelectorTimer(record->timers->items[i]);
        if (timer == nullptr || timer->getSelector() != selector) {
            continue;
        }
        // stepTimers gives the extra reference back once it sees the aborted flag, and testing
        // that flag first prevents a second retain.
        if (timer == record->currentTimer && !timer->isAborted()) {
            // It is in the middle of its own step: keep it alive until the step ends.
            timer->retain();
            timer->setAborted();
        }
        refArrayRemoveAt(record->timers, i, true);
        // Later timers have moved down one place, so the running loop steps back to match. With
        // timers A, B, C and B running at 1, removing A or B sets the index to 0, and the loop's
        // increment then reaches C at 1. Removing A while it runs at 0 gives -1, so the index has
        // to be signed.
        if (record->timerIndex >= i) {
            --record->timerIndex;
        }
        if (record->timers->count == 0) {
            // stepTimers still reads the record it is on, so that one is flagged; a record not
            // being stepped can be freed now.
            if (_currentTarget == record) {
                _currentTargetSalvaged = true;
            } else {
                removeTimerRecord(record);
            }
        }
        return;
    }
}

void Scheduler::removeTimerRecord(TimerRecord* record) {
    refArrayFree(record->timers);
    HASH_DEL(_timerIndex, record);
    delete record;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerRecord* record = findByTarget(_timerIndex, target)) {
        Timer* running = record->currentTimer;
        // A timer that already unscheduled itself is no longer in the array and has its extra
        // reference, so it is left alone.
        if (running != nullptr && refArrayContains(record->timers, running) && !running->isAborted()) {
            running->retain();
            running->setAborted();
        }
        if (record->timers != nullptr) {
            refArrayReleaseAll(record->timers);
        }
        if (_currentTarget == record) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerRecord(record);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

// Timers carry no priority and all go, whatever minPriority is. For the per-frame callbacks, 5
// removes those at 5 and above, 0 removes the zero and positive lists, and a negative value also
// reaches into the negative list.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    TimerRecord* record = _timerIndex;
    while (record != nullptr) {
        auto* next = static_cast<TimerRecord*>(record->hh.next);
        unscheduleAllForTarget(record->target);
        record = next;
    }
    UpdateEntry* entry = nullptr;
    UpdateEntry* next = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, next) {
            if (entry->priority >= minPriority) {
                unscheduleUpdate(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, next) {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, next) {
        if (entry->priority >= minPriority) {
            unscheduleUpdate(entry->target);
        }
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    TimerRecord* record = findByTarget(_timerIndex, static_cast<const void*>(target));
    if (record == nullptr || record->timers == nullptr) {
        return false;
    }
    for (std::int64_t i = 0; i < record->timers->count; ++i) {
        TimerTargetSelector* timer = asSelectorTimer(record->timers->items[i]);
        if (timer != nullptr && timer->getSelector() == selector) {
            return true;
        }
    }
    return false;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return findByTarget(_updateIndex, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    if (TimerRecord* record = findByTarget(_timerIndex, target)) {
        record->paused = true;
    }
    if (UpdateIndexEntry* index = findByTarget(_updateIndex, target)) {
        index->entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    if (TimerRecord* record = findByTarget(_timerIndex, target)) {
        record->paused = false;
    }
    if (UpdateIndexEntry* index = findByTarget(_updateIndex, target)) {
        index->entry->paused = false;
    }
}

// Timers and the per-frame callback hold separate flags, which differ if they were scheduled with
// different ones; the timers' flag decides when there is a record.
bool Scheduler::isTargetPaused(const void* target) const {
    if (TimerRecord* record = findByTarget(_timerIndex, target)) {
        return record->paused;
    }
    if (UpdateIndexEntry* index = findByTarget(_updateIndex, target)) {
        return index->entry->paused;
    }
    return false;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) {
        return;
    }
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
    _functionsPending.store(true, std::memory_order_release);
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    dt *= _timeScale;
    for (UpdateEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        UpdateEntry* entry = *list;
        while (entry != nullptr) {
            UpdateEntry* next = entry->next;
            // The flags are read just before the call, so a callback that pauses or removes a
            // later entry takes effect in the same frame.
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(dt);
            }
            entry = next;
        }
    }
    stepTimers(dt);
    for (UpdateEntry* entry : _updateDeleteList) {
        delete entry;
    }
    _updateDeleteList.clear();
    // Cleared before the posted functions run, so the per-frame entries they unschedule are freed
    // directly.
    _updateHashLocked = false;
    _currentTarget = nullptr;
    runPostedFunctions();
}

void Scheduler::stepTimers(float dt) {
    TimerRecord* record = _timerIndex;
    while (record != nullptr) {
        _currentTarget = record;
        _currentTargetSalvaged = false;
        if (!record->paused && record->timers != nullptr) {
            // The count is read anew each time: callbacks add and remove timers of this record.
            for (record->timerIndex = 0; record->timerIndex < record->timers->count; ++record->timerIndex) {
                record->currentTimer = static_cast<Timer*>(record->timers->items[record->timerIndex]);
                record->currentTimer->update(dt);
                if (record->currentTimer->isAborted()) {
                    record->currentTimer->release();
                }
                record->currentTimer = nullptr;
            }
        }
        // Read after the callbacks, which may have freed the following record or added a new one,
        // and before this record can be freed.
        auto* next = static_cast<TimerRecord*>(record->hh.next);
        // The count is tested again because a callback may empty the record and then schedule a
        // new timer on it.
        if (_currentTargetSalvaged && record->timers->count == 0) {
            removeTimerRecord(record);
        }
        record = next;
    }
}

void Scheduler::runPostedFunctions() {
    if (!_functionsPending.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // Swapping the queue out lets the functions run without the mutex. One that posts another
        // would otherwise lock it twice on the same thread; its function now waits for a later
        // update.
        functions.swap(_functionsToPerform);
        _functionsToPerform.reserve(kPostedCapacity);
        // Cleared under the same lock as the swap, so a later post sets it again and is not lost.
        _functionsPending.store(false, std::memory_order_relaxed);
    }
    for (std::function<void()>& function : functions) {
        function();
    }
}

} // namespace engine
