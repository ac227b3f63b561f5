/*
 * Keeps slow cloud store calls off the main thread. A request goes through perform() to the
 * worker's task queue; the worker makes the store call and hands the outcome to complete(), which
 * queues a body and posts a drain to the main thread. The initialisation flags, the zone and the
 * kept records are touched only by main-thread code, so they need no lock; what crosses threads
 * lives in Worker. Loads and saves do their work only after an initialisation has succeeded, and
 * stop() ends the traffic for good.
 */
#include "game/app/iCloudManagerObjC.h"

#include "engine/base/AsyncTaskPool.h"
#include "game/app/IOSUtilities.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// How often the worker looks for records another copy saved: the stand-in for a push, which
// arrives within moments of the save.
constexpr std::chrono::milliseconds changeWatchInterval{250};

} // namespace

// The state both threads share. The mutex guards the two queues, onChange and stopping. The store
// is used outside it, since a store call may take long and the main thread must still be able to
// queue work meanwhile.
struct iCloudManagerObjC::Worker {
    explicit Worker(std::unique_ptr<CloudRecordStore> cloudStore) : store(std::move(cloudStore)) {}

    void run()
    {
        auto nextLook = std::chrono::steady_clock::now() + changeWatchInterval;
        for (;;) {
            std::function<void(CloudRecordStore&)> task;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Wakes for a stop, a task or the next look, whichever comes first. The predicate
                // is tested before sleeping, so a task queued while the last one ran is taken at
                // once.
                wake.wait_until(lock, nextLook, [this] { return stopping || !tasks.empty(); });
                if (stopping)
                    return;
                if (!tasks.empty()) {
                    task = std::move(tasks.front());
                    tasks.pop_front();
                }
            }
            // Runs with the mutex released: the task calls complete(), which locks the same mutex
            // and would deadlock.
            if (task)
                task(*store);
            if (std::chrono::steady_clock::now() >= nextLook) {
                // Counted from now, not from the missed time: after a task of 600 ms there is one
                // look, then a wait of 250 ms, rather than a burst of looks to catch up. Testing
                // the clock after each task also keeps a full queue from putting the looks off.
                nextLook = std::chrono::steady_clock::now() + changeWatchInterval;
                lookForChanges();
            }
        }
    }

    void lookForChanges()
    {
        std::function<void()> notify;
        {
            // The callback is copied under the lock and called without it, so it may call back
            // into the manager. With no callback set, the store is not asked.
            std::lock_guard<std::mutex> lock(mutex);
            notify = onChange;
        }
        if (notify && store->takeForeignChange(subscriptionId))
            notify();
    }

    // Takes one body at a time and unlocks before running it, because bodies start new work
    // through perform(). The queue is read afresh on each pass, so a stop() made inside a body
    // ends the loop.
    void runCompletions()
    {
        for (;;) {
            std::function<void()> body;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (completions.empty())
                    return;
                body = std::move(completions.front());
                completions.pop_front();
            }
            body();
        }
    }

    std::unique_ptr<CloudRecordStore> store;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(CloudRecordStore&)>> tasks;
    std::deque<std::function<void()>> completions;
    std::function<void()> onChange;
    bool stopping = false;
    std::thread thread;
};

iCloudManagerObjC::iCloudManagerObjC(std::unique_ptr<CloudRecordStore> store)
    : _worker(std::make_shared<Worker>(std::move(store)))
{
    try {
        // The thread borrows the worker by plain pointer; this holds because the destructor joins
        // the thread through stop() before _worker is let go.
        _worker->thread = std::thread([worker = _worker.get()] { worker->run(); });
    } catch (const std::system_error&) {
        // Without a worker the store is worked on the main thread; slower, but nothing is lost.
    }
}

iCloudManagerObjC::~iCloudManagerObjC()
{
    stop();
}

void iCloudManagerObjC::stop()
{
    // Destroyed outside the lock: what they hold is the callers' to let go of.
    std::deque<std::function<void(CloudRecordStore&)>> droppedTasks;
    std::deque<std::function<void()>> droppedCompletions;
    {
        std::lock_guard<std::mutex> lock(_worker->mutex);
        // Set under the lock and before the wake, so the waiting thread sees it when it tests its
        // predicate. A task still running finishes, but complete() then drops its outcome.
        _worker->stopping = true;
        droppedTasks.swap(_worker->tasks);
        droppedCompletions.swap(_worker->completions);
    }
    _worker->wake.notify_all();
    // A slow store would hold the end of the program as long as it keeps its answer.
    if (_worker->store != nullptr)
        _worker->store->abandon();
    if (_worker->thread.joinable())
        _worker->thread.join();
}

void iCloudManagerObjC::perform(std::function<void(CloudRecordStore& store)> work)
{
    {
        std::lock_guard<std::mutex> lock(_worker->mutex);
        if (_worker->stopping)
            return;
        if (_worker->thread.joinable()) {
            _worker->tasks.push_back(std::move(work));
            _worker->wake.notify_all();
            return;
        }
    }
    // Reached only without a worker thread. The lock is already released, as the work itself locks
    // the mutex in complete().
    work(*_worker->store);
}

void iCloudManagerObjC::complete(std::function<void()> body)
{
    {
        std::lock_guard<std::mutex> lock(_worker->mutex);
        if (_worker->stopping)
            return;
        _worker->completions.push_back(std::move(body));
    }
    // The posted function can outlive the manager, so it holds the worker weakly and does nothing
    // once that is gone. One drain may run the bodies of several posts; the later posts then find
    // the queue empty.
    std::weak_ptr<Worker> weak = _worker;
    engine::AsyncTaskPool::postToMainThread([weak] {
        if (const std::shared_ptr<Worker> worker = weak.lock())
            worker->runCompletions();
    });
}

void iCloudManagerObjC::runCompletions()
{
    _worker->runCompletions();
}

void iCloudManagerObjC::initializeWithCompletionHandler(InitializationHandler handler)
{
    if (_successfullyInitialized) {
        if (handler)
            handler(1);
        return;
    }
    if (_initializing) {
        if (handler)
            handler(2);
        return;
    }
    _initializing = true;
    perform([this, handler = std::move(handler)](CloudRecordStore& store) {
        // Only a missing zone leads to creating one; another error goes on to the completion as a
        // failure.
        Error error = store.fetchZone(_zoneID);
        if (error == Error::zoneNotFound)
            error = store.saveZone(_zoneID);
        // The handler runs before onInitialized(), so isInitializing() still answers true inside
        // it.
        complete([this, handler, error] {
            if (error == Error::none)
                _zone = _zoneID;
            if (handler)
                handler(error == Error::none ? 1 : 0);
            onInitialized();
        });
    });
}

void iCloudManagerObjC::onInitialized()
{
    _initializing = false;
    // An empty zone name is how the completion reports failure. Both _initializing and
    // _successfullyInitialized are then false, so a later call can try again.
    if (_zone.empty()) {
        _failedToInitialize = true;
        _successfullyInitialized = false;
        return;
    }
    if (!IOSUtilities::getUserDefaultBool(subscriptionFlag, false))
        saveSubscription();
    _successfullyInitialized = true;
    _failedToInitialize = false;
}

void iCloudManagerObjC::saveSubscription()
{
    const CloudRecordStore::Subscription subscription{subscriptionId, _zoneID, recordType};
    perform([this, subscription](CloudRecordStore& store) {
        const Error error = store.saveSubscription(subscription);
        // The flag is set only after a successful save, so a failed one is repeated at the next
        // initialisation that succeeds.
        complete([error] {
            if (error == Error::none)
                IOSUtilities::setUserDefaultBool(subscriptionFlag, true);
        });
    });
}

void iCloudManagerObjC::loadFileFromiCloud(const std::string& fileName, DataHandler handler)
{
    // Starts an initialisation for the benefit of later calls; this one still gets the empty
    // answer below.
    if (!_initializing && !_successfullyInitialized)
        initializeWithCompletionHandler({});
    if (!_successfullyInitialized) {
        if (handler)
            handler(std::nullopt);
        return;
    }
    perform([this, fileName, handler = std::move(handler)](CloudRecordStore& store) {
        CloudRecordStore::Record record;
        const Error error = store.fetchRecord(_zoneID, fileName, record);
        complete([this, fileName, handler, error, record = std::move(record)] {
            if (error == Error::none) {
                _records[fileName] = record;
            } else if (error == Error::unknownItem) {
                // The record is gone: saving the one kept here would fail for good, while a
                // new one can be created.
                _records.erase(fileName);
            }
            if (handler)
                handler(error == Error::none ? record.saveData : std::nullopt);
        });
    });
}

void iCloudManagerObjC::saveDataToiCloudWithData(const std::string& data, const std::string& fileName,
                                                 SaveHandler handler)
{
    if (!_initializing && !_successfullyInitialized)
        initializeWithCompletionHandler({});
    if (!_successfullyInitialized) {
        if (handler)
            handler(Error::notReady);
        return;
    }
    // A record fetched or saved before is reused with whatever else it holds; a new one is made
    // only for a name not kept here.
    auto kept = _records.find(fileName);
    if (kept == _records.end()) {
        CloudRecordStore::Record fresh;
        fresh.recordType = recordType;
        fresh.recordName = fileName;
        kept = _records.emplace(fileName, std::move(fresh)).first;
    }
    kept->second.saveData = data;
    // The worker gets its own copy of the record, so it never touches _records, which belongs to
    // the main thread.
    perform([this, record = kept->second, handler = std::move(handler)](CloudRecordStore& store) mutable {
        const Error error = store.saveRecord(_zoneID, record);
        complete([this, handler, error, record = std::move(record)] {
            // Keeps the record as the store call left it, for the next save to build on.
            if (error == Error::none)
                _records[record.recordName] = record;
            if (handler)
                handler(error);
        });
    });
}

std::string iCloudManagerObjC::watchForChanges(std::function<void()> onChange)
{
    // The first look notes where the store stands, so only later saves are announced.
    perform([worker = _worker.get(), onChange = std::move(onChange)](CloudRecordStore& store) {
        store.takeForeignChange(subscriptionId);
        // The callback is installed in the same task as the first look, so no periodic look can
        // fall between the two.
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->onChange = onChange;
    });
    return _worker->thread.joinable() ? "" : "no worker thread to watch the cloud store";
}
