#include "engine/renderer/gl/FrameFenceRingGL.h"

namespace engine::backend {

FrameFenceRingGL::~FrameFenceRingGL()
{
    for (Slot& slot : _slots)
        if (slot.fence)
            glDeleteSync(slot.fence);
}

void FrameFenceRingGL::waitForSlot()
{
    Slot& slot = _slots[_current];
    _lastWaitedFrame = slot.frame;
    if (!slot.fence)
        return;
    // No time limit, as for a frame semaphore; the flush bit keeps the wait from stalling on
    // commands that were never submitted.
    while (glClientWaitSync(slot.fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED) ==
           GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(slot.fence);
    slot = Slot{};
}

void FrameFenceRingGL::endFrame()
{
    Slot& slot = _slots[_current];
    if (slot.fence)
        glDeleteSync(slot.fence);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    slot.frame = ++_framesEnded;
    glFlush();
    _current = (_current + 1) % kFramesInFlight;
}

}  // namespace engine::backend
