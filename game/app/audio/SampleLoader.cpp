/*
 * Runs posted jobs one after another on a single thread, which the first post starts. The mutex
 * guards the queue and flags but is released around each job, so jobs can be posted while one
 * runs.
 */
#include "game/app/audio/SampleLoader.h"

namespace audio {

SampleLoader::~SampleLoader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_release);
        jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SampleLoader::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SampleLoader::flush()
{
    std::unique_lock lock(mutex_);
    // Must not be called from a job, whose own running_ would keep it waiting forever.
    idle_.wait(lock, [this] { return (jobs_.empty() && !running_) || stopping(); });
}

void SampleLoader::setPaused(bool paused)
{
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    wake_.notify_all();
}

void SampleLoader::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping is checked apart from pausing, so a paused loader can still be destroyed.
        wake_.wait(lock, [this] { return stopping() || (!paused_ && !jobs_.empty()); });
        if (stopping())
            break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        job();
        job = nullptr;  // what the job held goes here, on this thread
        lock.lock();
        running_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

}  // namespace audio
