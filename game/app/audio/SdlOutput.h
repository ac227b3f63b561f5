// The sound card through SDL2's audio device.
#pragma once

#include "game/app/audio/Output.h"

#include <cstdint>

namespace audio {

// Holds one device at a time, and a pointer to the System that must outlive the open device.
class SdlOutput : public Output {
public:
    ~SdlOutput() override;
    bool open(System& system, int sampleRate) override;
    void close() override;
    void setPaused(bool paused) override;
    const char* name() const override { return "sdl"; }
    std::uint32_t deviceId() const override { return device_; }

private:
    static void fill(void* user, std::uint8_t* stream, int length);

    System* system_ = nullptr;
    std::uint32_t device_ = 0;
    // Whether `close` owes SDL a matching quit, even when no device was opened.
    bool subsystemStarted_ = false;
};

}  // namespace audio
