#include "engine/platform/FrameHeap.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace engine {

namespace {

constexpr int kFrameTrimThreshold = 64 * 1024 * 1024;
// glibc's own, for a program that never raised it.
constexpr int kDefaultTrimThreshold = 128 * 1024;

// A free at least this large in a thread's arena has glibc look at shrinking its top.
constexpr std::size_t kShrinkingFree = 256 * 1024;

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

// malloc_trim's consolidation of small free blocks can join the free space left under them to
// the top without shrinking it; freeing a large block of the arena consolidates them and then
// shrinks the top. This thread's malloc comes from its own arena, so one large block is taken
// from the top and given back.
void FrameHeap::shrinkThisThreadsArena()
{
    void* volatile block = std::malloc(kShrinkingFree);
    std::free(block);
}

} // namespace engine
