#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/base/AddressSanitizer.h"
#include "engine/platform/PixelPages.h"
#include "engine/platform/ProcessStats.h"

namespace {

using engine::PixelPages;

// The loader thread's setting, for one test.
class PixelPagesTest : public ::testing::Test {
protected:
    void SetUp() override { PixelPages::useOwnPagesOnThisThread(true); }
    void TearDown() override { PixelPages::useOwnPagesOnThisThread(false); }
};

TEST_F(PixelPagesTest, BlocksOfEverySizeHoldWhatIsWritten)
{
    for (bool ownPages : {true, false}) {
        PixelPages::useOwnPagesOnThisThread(ownPages);
        for (std::size_t length : {std::size_t{0}, std::size_t{100}, PixelPages::kOwnPagesBytes - 1,
                                   PixelPages::kOwnPagesBytes, std::size_t{3} << 20}) {
            SCOPED_TRACE(testing::Message() << length << (ownPages ? " on a loader thread" : " elsewhere"));
            std::size_t blockLength = 99;
            unsigned char* block = PixelPages::allocate(length, blockLength);
            ASSERT_NE(block, nullptr);
            // Only a loader thread's large blocks have pages of their own.
            EXPECT_EQ(blockLength, ownPages && length >= PixelPages::kOwnPagesBytes ? length : 0u);
            if (length > 0) {
                std::memset(block, 0xA5, length);
                EXPECT_EQ(block[length - 1], 0xA5);
            }
            PixelPages::release(block, blockLength);
        }
    }
    PixelPages::release(nullptr, PixelPages::kOwnPagesBytes);
}

TEST_F(PixelPagesTest, AnOwnBlockStartsOnAHugePageAndSpansWholeOnes)
{
    const std::size_t length = (std::size_t{5} << 20) + 3;
    std::size_t blockLength = 0;
    unsigned char* block = PixelPages::allocate(length, blockLength);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % PixelPages::kHugePageBytes, 0u);
    EXPECT_EQ(PixelPages::mappedLength(length), std::size_t{6} << 20);
    PixelPages::release(block, blockLength);
}

// The point of own pages: a released picture leaves the process at once, where the heap would
// keep its pages for whatever came next.
TEST_F(PixelPagesTest, AReleasedOwnBlockLeavesTheProcess)
{
    const std::size_t length = std::size_t{16} << 20;
    std::size_t blockLength = 0;
    unsigned char* block = PixelPages::allocate(length, blockLength);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, length);
    const std::size_t filled = engine::ProcessStats::residentBytes();
    PixelPages::release(block, blockLength);
    const std::size_t released = engine::ProcessStats::residentBytes();
    ASSERT_GT(filled, released);
    EXPECT_GE(filled - released, length * 3 / 4) << filled << " bytes then " << released;
}

#if defined(TILVAN_ADDRESS_SANITIZER)
// The sanitizer cannot see into a mapping of its own; the block's tail is marked for it.
TEST_F(PixelPagesTest, WritingPastAnOwnBlockIsCaughtByTheSanitizer)
{
    const std::size_t length = PixelPages::kOwnPagesBytes + 10;
    EXPECT_DEATH(
        {
            std::size_t blockLength = 0;
            unsigned char* block = PixelPages::allocate(length, blockLength);
            block[length] = 1;
        },
        "use-after-poison");
}
#endif

} // namespace
