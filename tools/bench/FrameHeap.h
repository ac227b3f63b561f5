// Heap settings the benchmarks share with the game's start-up. The GL driver allocates its
// data for every frame anew; with glibc's default thresholds the heap top is handed back to
// the system after each frame and faulted in again in the next, and large buffers are mapped
// and unmapped every frame. Both thresholds are raised together: the trim threshold alone
// moves the cost into per-frame mmap and munmap of the large buffers.
#pragma once

#include <malloc.h>

namespace bench {

inline void keepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace bench
