// Heap settings for a program that draws frames. The GL driver allocates its data for every
// frame anew; with glibc's default thresholds the heap top is handed back to the system after
// each frame and faulted in again in the next, and large buffers are mapped and unmapped every
// frame. Both thresholds are raised together: the trim threshold alone moves the cost into
// per-frame mmap and munmap of the large buffers.
#pragma once

#include <functional>

namespace engine {

class FrameHeap {
public:
    // Call once at start-up, before the first frame.
    static void keepFrameMemory();
    // Runs `release`, which frees a one-off burst of large buffers (a film's pictures), and hands
    // the pages they held back to the system: the thresholds above keep them otherwise, in
    // whichever thread's arena made them.
    static void handBackBurst(const std::function<void()>& release);
    // For the thread that made the burst, once it has freed its share, inside `release`: gives
    // back the top of its own arena as well.
    static void shrinkThisThreadsArena();
};

} // namespace engine
