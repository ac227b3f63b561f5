// Heap settings for a program that draws frames. The GL driver allocates its data for every
// frame anew; with glibc's default thresholds the heap top is handed back to the system after
// each frame and faulted in again in the next. The trim threshold is raised above what one
// frame allocates, so that memory stays.
//
// Blocks of a megabyte or more (decoded pictures, the driver's texture storage) are mapped on
// their own, so a picture let go goes back to the system at once instead of leaving a hole in
// the heap. Setting the threshold also keeps glibc from raising it by itself after the first
// such block is freed, which would put every later picture into the heap.
#pragma once

namespace engine {

class FrameHeap {
public:
    // Call once at start-up, before the first frame.
    static void keepFrameMemory();
};

} // namespace engine
