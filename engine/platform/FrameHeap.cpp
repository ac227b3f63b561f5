#include "engine/platform/FrameHeap.h"

#include <malloc.h>

namespace engine {

void FrameHeap::keepFrameMemory()
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
}

} // namespace engine
