#include "engine/platform/FrameHeap.h"

#include <malloc.h>

namespace engine {

void FrameHeap::keepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void FrameHeap::handBackFreedMemory()
{
    malloc_trim(0);
}

} // namespace engine
