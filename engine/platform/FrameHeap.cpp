#include "engine/platform/FrameHeap.h"

#include <malloc.h>

#include <atomic>

namespace engine {

namespace {

constexpr int kFrameTrimThreshold = 64 * 1024 * 1024;
// glibc's own, for a program that never raised it.
constexpr int kDefaultTrimThreshold = 128 * 1024;

std::atomic<bool> framesKept{false};

} // namespace

void FrameHeap::keepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, kFrameTrimThreshold);
    framesKept = true;
}

// malloc_trim gives back the free pages inside every arena but never the top of a thread's
// arena, where a worker's freed buffers gather: glibc shrinks that top only on a free of a
// large block while the trim threshold is under its size. So the threshold is lowered while the
// burst is freed; other threads' frees in that moment may trim their heaps too, once.
void FrameHeap::handBackBurst(const std::function<void()>& release)
{
    mallopt(M_TRIM_THRESHOLD, 0);
    release();
    malloc_trim(0);
    mallopt(M_TRIM_THRESHOLD, framesKept ? kFrameTrimThreshold : kDefaultTrimThreshold);
}

} // namespace engine
