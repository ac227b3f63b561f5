// Where the mix goes. Implementations pull frames with System::advance on their own thread.
#pragma once

namespace audio {

class System;

class Output {
public:
    virtual ~Output() = default;
    virtual bool open(System& system, int sampleRate) = 0;
    virtual void close() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual const char* name() const = 0;
};

}  // namespace audio
