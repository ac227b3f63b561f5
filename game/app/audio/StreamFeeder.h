// The thread that keeps every stream's ring filled ahead of the mix. Streams come from the
// calling threads as instances start; the feeder drops (and frees) the ones their owners let go.
// The feeder never takes the mixer's locks, and the mixer's lock is never held while anyone
// waits for the feeder, so neither can hold the other up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

class SampleStream;

class StreamFeeder {
public:
    StreamFeeder() = default;
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    // The mixer's rate, by which the feeder knows how long a ring lasts.
    void setRate(int rate);
    // Starts the thread on first use.
    void add(std::shared_ptr<SampleStream> stream);
    // A stream was woken from idle: it is fed at once rather than when the feeder next looks.
    void wake();
    // Returns once every stream has the next `frames` frames decoded: a mix that runs on the
    // caller's clock (offline) waits for the feeder instead of playing silence.
    void waitUntilFed(int frames);
    int streamCount() const;

private:
    void run();
    bool allFed(int frames) const;
    using Clock = std::chrono::steady_clock;
    Clock::duration restFor(const std::vector<std::shared_ptr<SampleStream>>& streams) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable fed_;
    std::vector<std::shared_ptr<SampleStream>> streams_;
    bool stopping_ = false;
    bool wanted_ = false;
    std::atomic<int> rate_{48000};  // read by the feeder without the lock
    std::thread thread_;
};

}  // namespace audio
