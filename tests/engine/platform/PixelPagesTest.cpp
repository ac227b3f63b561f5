#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/platform/PixelPages.h"
#include "engine/platform/ProcessStats.h"

namespace {

using engine::PixelPages;

TEST(PixelPagesTest, BlocksOfEverySizeHoldWhatIsWritten)
{
    for (std::size_t length : {std::size_t{0}, std::size_t{100}, PixelPages::kOwnPagesBytes - 1,
                               PixelPages::kOwnPagesBytes, std::size_t{3} << 20}) {
        SCOPED_TRACE(length);
        unsigned char* block = PixelPages::allocate(length);
        ASSERT_NE(block, nullptr);
        if (length > 0) {
            std::memset(block, 0xA5, length);
            EXPECT_EQ(block[length - 1], 0xA5);
        }
        PixelPages::release(block, length);
    }
    PixelPages::release(nullptr, PixelPages::kOwnPagesBytes);
}

TEST(PixelPagesTest, ALargeBlockStartsOnAHugePageAndSpansWholeOnes)
{
    const std::size_t length = (std::size_t{5} << 20) + 3;
    unsigned char* block = PixelPages::allocate(length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % PixelPages::kHugePageBytes, 0u);
    EXPECT_EQ(PixelPages::mappedLength(length), std::size_t{6} << 20);
    PixelPages::release(block, length);
}

// The point of own pages: a released picture leaves the process at once, where the heap would
// keep its pages for whatever came next.
TEST(PixelPagesTest, AReleasedLargeBlockLeavesTheProcess)
{
    const std::size_t length = std::size_t{16} << 20;
    unsigned char* block = PixelPages::allocate(length);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, length);
    const std::size_t filled = engine::ProcessStats::residentBytes();
    PixelPages::release(block, length);
    const std::size_t released = engine::ProcessStats::residentBytes();
    ASSERT_GT(filled, released);
    EXPECT_GE(filled - released, length * 3 / 4) << filled << " bytes then " << released;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer cannot see into a mapping of its own; the block's tail is marked for it.
TEST(PixelPagesDeathTest, WritingPastALargeBlockIsCaughtByTheSanitizer)
{
    const std::size_t length = PixelPages::kOwnPagesBytes + 10;
    EXPECT_DEATH(
        {
            unsigned char* block = PixelPages::allocate(length);
            block[length] = 1;
        },
        "use-after-poison");
}
#endif

} // namespace
