// The thread that keeps every stream's ring filled ahead of the mix. Streams come from the
// calling threads as instances start; the feeder drops (and frees) the ones their owners let go.
// The feeder never takes the mixer's locks, and the mixer's lock is never held while anyone
// waits for the feeder, so neither can hold the other up.
#pragma once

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

    // Starts the thread on first use.
    void add(std::shared_ptr<SampleStream> stream);
    // Returns once every stream has the next `frames` frames decoded: a mix that runs on the
    // caller's clock (offline) waits for the feeder instead of playing silence.
    void waitUntilFed(int frames);
    int streamCount() const;

private:
    void run();
    bool allFed(int frames) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable fed_;
    std::vector<std::shared_ptr<SampleStream>> streams_;
    bool stopping_ = false;
    bool wanted_ = false;
    std::thread thread_;
};

}  // namespace audio
