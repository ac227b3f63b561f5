// Where the mix goes. Implementations pull frames with System::advance on their own thread.
#pragma once

#include <cstdint>

namespace audio {

class System;

class Output {
public:
    virtual ~Output() = default;
    virtual bool open(System& system, int sampleRate) = 0;
    virtual void close() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual const char* name() const = 0;
    // SDL's id of the opened sound card; 0 for outputs that are none.
    virtual std::uint32_t deviceId() const { return 0; }
};

}  // namespace audio
