// The thread that reads and decodes banks' sample data in the background, one bank at a time in
// the order they were loaded, so loading a bank never holds up the frame that asked for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace audio {

class SampleLoader {
public:
    SampleLoader() = default;
    // Drops what is queued and waits for the job under way, which should look at stopping().
    ~SampleLoader();
    SampleLoader(const SampleLoader&) = delete;
    SampleLoader& operator=(const SampleLoader&) = delete;

    // Starts the thread on first use.
    void post(std::function<void()> job);
    // Returns once every job posted so far has run (not while paused).
    void flush();
    // A paused loader starts no new job until it is resumed.
    void setPaused(bool paused);
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // a job is under way
    bool paused_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace audio
