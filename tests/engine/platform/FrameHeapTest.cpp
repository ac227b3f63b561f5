#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/base/AddressSanitizer.h"
#include "engine/platform/FrameHeap.h"
#include "engine/platform/ProcessStats.h"

namespace {

using engine::FrameHeap;

// A film's pictures are decoded on its own thread, in that thread's malloc arena, and freed
// when it closes. malloc_trim gives back the free pages inside an arena, but never the top of a
// thread's arena, where the freed pictures gather: with the frame thresholds, their pages stayed
// with the process after the film.
TEST(FrameHeapTest, AWorkersFreedBurstLeavesTheProcess)
{
#if defined(TILVAN_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the sanitizer's allocator has no malloc arenas";
#endif
    FrameHeap::keepFrameMemory();
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    constexpr int kBlocks = 8;
    std::vector<void*> blocks;
    std::thread([&blocks] {
        for (int i = 0; i < kBlocks; ++i) {
            void* block = std::malloc(kBlock);
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, kBlock);
            blocks.push_back(block);
        }
    }).join();
    const std::size_t filled = engine::ProcessStats::residentBytes();
    FrameHeap::handBackBurst([&blocks] {
        for (void* block : blocks)
            std::free(block);
    });
    const std::size_t released = engine::ProcessStats::residentBytes();
    ASSERT_GT(filled, released);
    EXPECT_GE(filled - released, kBlock * kBlocks * 3 / 4) << filled << " bytes then " << released;
}

} // namespace
