/*
 * Verifies that the embedded statistics image is a PNG of the expected size and format and has
 * visible pixels where the glyphs are looked up. The header fields are read at fixed offsets, then
 * the compressed pixel data is collected, inflated and searched cell by cell.
 */
#include "engine/base/FpsImage.h"

#include "engine/base/ZipUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

std::uint32_t bigEndian32(const unsigned char* p)
{
    // Bytes are widened to unsigned 32 bits before shifting, because a byte of 0x80 or more
    // shifted by 24 would overflow a signed int.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The PNG's one IDAT chunk, unpacked: 54 rows of a filter byte and 999 RGBA pixels.
std::string unpackedRows()
{
    const unsigned char* png = fpsImagePng;
    std::size_t offset = 8;
    std::string packed;
    // Guarantees that the 4-byte length and 4-byte type can be read. The scan starts after the
    // 8-byte signature.
    while (offset + 8 <= fpsImageLength()) {
        const std::uint32_t length = bigEndian32(png + offset);
        if (std::memcmp(png + offset + 4, "IDAT", 4) == 0) {
            packed.append(reinterpret_cast<const char*>(png + offset + 8), length);
        }
        // The 12 covers the length, type and checksum fields around the chunk's data.
        offset += 12 + length;
    }
    unsigned char* out = nullptr;
    const std::size_t size = ZipUtils::inflateMemory(
        reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), &out);
    std::string rows(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return rows;
}

TEST(FpsImageTest, IsA999By54RgbaPngWithTheStatisticsGlyphs)
{
    // The signature takes 8 bytes and the IHDR chunk 25, so the fixed offsets below are in range.
    ASSERT_GT(fpsImageLength(), 33u);
    EXPECT_EQ(std::memcmp(fpsImagePng, "\x89PNG\r\n\x1A\n", 8), 0);
    EXPECT_EQ(std::memcmp(fpsImagePng + 12, "IHDR", 4), 0);
    EXPECT_EQ(bigEndian32(fpsImagePng + 16), 999u);
    EXPECT_EQ(bigEndian32(fpsImagePng + 20), 54u);
    EXPECT_EQ(fpsImagePng[24], 8);  // bits per channel
    EXPECT_EQ(fpsImagePng[25], 6);  // RGBA

    const std::string rows = unpackedRows();
    // Must hold before the lambda indexes into the rows: 54 * 3997 is 215838 bytes.
    ASSERT_EQ(rows.size(), 54u * (1 + 999 * 4));
    auto cellHasInk = [&](char c) {
        // Cells are 12 pixels wide and follow character order from '.', so '0' starts at 24 and
        // 'v' at 864.
        const int left = (c - '.') * 12;
        for (int y = 0; y < 32; ++y) {
            for (int x = left; x < left + 12; ++x) {
                if (static_cast<unsigned char>(rows[y * (1 + 999 * 4) + 1 + x * 4 + 3]) == 255) {
                    return true;
                }
            }
        }
        return false;
    };
    for (char c : std::string("./0123456789:GLacelrstv")) {
        EXPECT_TRUE(cellHasInk(c)) << c;
    }
}

}  // namespace
}  // namespace engine
