/*
 * Calls System::advance for 512 frames at a time, paced by a steady clock on the thread that open
 * starts. Pausing and closing set a flag under the mutex and wake that thread, so neither has to
 * sit out a block's wait.
 */
#include "game/app/audio/NullOutput.h"

#include "game/app/audio/System.h"

#include <chrono>

namespace audio {

namespace {
constexpr int kBlockFrames = 512;
}

NullOutput::~NullOutput()
{
    close();
}

bool NullOutput::open(System& system, int sampleRate)
{
    close();
    stopping_ = false;
    thread_ = std::thread([this, &system, sampleRate] { run(system, sampleRate); });
    return true;
}

void NullOutput::close()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void NullOutput::setPaused(bool paused)
{
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    wake_.notify_all();
}

void NullOutput::run(System& system, int sampleRate)
{
    using Clock = std::chrono::steady_clock;
    const auto block = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBlockFrames) / sampleRate));
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (paused_) {
            wake_.wait(lock, [this] { return stopping_ || !paused_; });
            next = Clock::now();
            continue;
        }
        // True means a flag changed before the deadline, so the loop looks at both again; false
        // means the block is due.
        if (wake_.wait_until(lock, next, [this] { return stopping_ || paused_; }))
            continue;
        lock.unlock();
        system.advance(kBlockFrames);
        lock.lock();
        // Stepping from the deadline, not from now, keeps small delays from adding up: at 48000 Hz
        // blocks stay 10.67 ms apart on average.
        next += block;
        // After a long stall start afresh instead of racing to catch up.
        if (Clock::now() - next > block * 20)
            next = Clock::now();
    }
}

}  // namespace audio
