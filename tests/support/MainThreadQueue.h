#pragma once

#include "engine/base/AsyncTaskPool.h"
#include "tests/support/HangGuard.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tilvan::test {

// Stands in for the scheduler: workers post here and the test's own thread runs what was
// posted, as the main loop would. Installed for the lifetime of the object.
class MainThreadQueue {
public:
    MainThreadQueue()
        : state(std::make_shared<State>())
    {
        std::weak_ptr<State> weak = state;
        engine::AsyncTaskPool::setMainThreadPoster([weak](std::function<void()> function) {
            if (auto shared = weak.lock()) {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->posted.push_back(std::move(function));
                shared->arrived.notify_all();
            }
        });
    }

    ~MainThreadQueue() { engine::AsyncTaskPool::setMainThreadPoster(nullptr); }

    // Runs posted functions on the calling thread until `count` have run or the wait times out;
    // returns how many ran. The default is a hang guard: a shorter timeout only suits a check
    // that nothing more arrives.
    int runPosted(int count, std::chrono::milliseconds timeout = kHangGuard)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int ran = 0;
        while (ran < count) {
            std::function<void()> function;
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                if (!state->arrived.wait_until(lock, deadline, [this] { return !state->posted.empty(); }))
                    return ran;
                function = std::move(state->posted.front());
                state->posted.pop_front();
            }
            function();
            ++ran;
        }
        return ran;
    }

    // Runs everything posted so far without waiting.
    int runPending() { return runPosted(1 << 30, std::chrono::milliseconds(0)); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::function<void()>> posted;
    };
    std::shared_ptr<State> state;
};

} // namespace tilvan::test
