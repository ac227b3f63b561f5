// Consumes the mix in real time on a thread of its own and throws it away, so timelines run on
// a machine without a sound card just as they would with one.
#pragma once

#include "game/app/audio/Output.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace audio {

class NullOutput : public Output {
public:
    ~NullOutput() override;
    bool open(System& system, int sampleRate) override;
    void close() override;
    void setPaused(bool paused) override;
    const char* name() const override { return "null"; }

private:
    void run(System& system, int sampleRate);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool paused_ = false;
};

}  // namespace audio
