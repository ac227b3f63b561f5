/*
 * Checks that RGBA pixels written as PNG survive a round trip and that bad input is refused. The
 * same small image is encoded twice in memory and once to disk, all three results must match byte
 * for byte, and the bytes are then decoded with Image. The second test covers a zero width,
 * missing pixels and a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/content/Image.h"
#include "engine/content/PngWriter.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// 3 x 2 opaque pixels, top row first, each one different.
std::vector<std::uint8_t> pixels()
{
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
}

TEST(PngWriterTest, WrittenPixelsReadBackTopRowFirstAndTheSameAlwaysGivesTheSameBytes)
{
    const std::vector<std::uint8_t> rgba = pixels();
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    ASSERT_TRUE(PngWriter::encode(rgba.data(), 3, 2, first));
    ASSERT_TRUE(PngWriter::encode(rgba.data(), 3, 2, second));
    EXPECT_EQ(first, second);

    tilvan::test::TempDir dir;
    ASSERT_TRUE(PngWriter::write(dir / "shot.png", rgba.data(), 3, 2));
    // Binary mode keeps line-ending translation from altering the bytes on platforms that do it.
    std::ifstream in(dir / "shot.png", std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), std::string(first.begin(), first.end()));

    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(first.data(), static_cast<int64_t>(first.size())));
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getHeight(), 2);
    // Three by two pixels of four bytes make 24; the ASSERT stops the test before the comparison
    // below could read past a shorter buffer.
    ASSERT_EQ(image->getDataLen(), 24);
    EXPECT_EQ(std::vector<std::uint8_t>(image->getData(), image->getData() + 24), rgba);
    // Image is reference counted and was made with new, so the test gives up its own reference
    // here.
    image->release();
}

TEST(PngWriterTest, NothingToWriteOrNowhereToWriteItSaysWhy)
{
    const std::vector<std::uint8_t> rgba = pixels();
    std::vector<std::uint8_t> png;
    std::string error;
    EXPECT_FALSE(PngWriter::encode(rgba.data(), 0, 2, png, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PngWriter::encode(nullptr, 3, 2, png, &error));
    // Emptied so that the path found below can only come from the failed write, not from an
    // earlier message.
    error.clear();
    EXPECT_FALSE(PngWriter::write("/nonexistent-directory/shot.png", rgba.data(), 3, 2, &error));
    EXPECT_NE(error.find("/nonexistent-directory/shot.png"), std::string::npos);
}

} // namespace
} // namespace engine
