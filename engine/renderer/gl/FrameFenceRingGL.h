#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>

namespace engine::backend {

// Keeps at most three frames in flight: each frame ends with a fence in the next of three
// slots, and a new frame first waits for the fence the slot still holds from three frames ago.
class FrameFenceRingGL {
public:
    static constexpr unsigned kFramesInFlight = 3;

    FrameFenceRingGL() = default;
    FrameFenceRingGL(const FrameFenceRingGL&) = delete;
    FrameFenceRingGL& operator=(const FrameFenceRingGL&) = delete;
    ~FrameFenceRingGL();

    // Blocks until the GPU has finished the frame that last ended in the current slot.
    void waitForSlot();
    // Fences the commands of the frame that ends now and moves to the next slot.
    void endFrame();

    // Frames are numbered from 1 as they end; 0 when the last wait had nothing to wait for.
    uint64_t getLastWaitedFrame() const { return _lastWaitedFrame; }

private:
    struct Slot {
        GLsync fence = nullptr;
        uint64_t frame = 0;
    };

    std::array<Slot, kFramesInFlight> _slots{};
    unsigned _current = 0;
    uint64_t _framesEnded = 0;
    uint64_t _lastWaitedFrame = 0;
};

}  // namespace engine::backend
