/*
 * Loads a TGA image from memory into a malloc'd ImageTGA with red before blue and the bottom row
 * first. The header is checked, the pixel data located and its size tested against the input
 * before any pixel memory is allocated; then the pixels are copied or unpacked, recoloured and
 * flipped if needed. Failures after the struct exists are reported in its status with imageData
 * null, so callers must test both the pointer and the status, and hand the struct to tgaDestroy
 * either way.
 */
#include "engine/base/TGALoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

namespace {

constexpr std::size_t kHeaderLength = 18;
constexpr std::uint8_t kTypeIndexed = 1;
constexpr std::uint8_t kTypeTrueColor = 2;
constexpr std::uint8_t kTypeGray = 3;
constexpr std::uint8_t kTypeTrueColorRle = 10;
constexpr std::uint8_t kTopLeftOrigin = 0x20;

// A cursor over the input that never hands out bytes beyond its end.
struct Reader {
    const unsigned char* data;
    std::size_t length;
    std::size_t offset;

    // The first test keeps the subtraction from wrapping, since the offset computed from the
    // header may lie beyond the end.
    bool has(std::size_t count) const { return offset <= length && length - offset >= count; }
};

std::int16_t readLittle16(const unsigned char* p)
{
    // The result is signed, so a stored size of 32768 or more turns negative and checkHeader
    // rejects it.
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// Where the pixels begin: after the image-identification field and any colour map.
std::size_t pixelDataOffset(const unsigned char* header)
{
    std::size_t offset = kHeaderLength + header[0];
    if (header[1] != 0) {
        const std::size_t entries = header[5] | (header[6] << 8);
        // Rounds the bits of a map entry up to whole bytes: 15 bits take 2. With no identification
        // field, 256 entries of 24 bits put the pixels at 18 + 768 = 786.
        const std::size_t entryBytes = (header[7] + 7) / 8;
        offset += entries * entryBytes;
    }
    return offset;
}

bool isSupportedDepth(std::uint8_t depth)
{
    // These are whole bytes, so dividing the depth by 8 gives exactly 1 to 4 bytes per pixel.
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

void swapRedBlue(unsigned char* pixels, std::size_t count, std::size_t bpp)
{
    // TGA stores blue first. Pixels of one or two bytes have no separate red and blue bytes to
    // exchange.
    if (bpp < 3) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::swap(pixels[i * bpp], pixels[i * bpp + 2]);
    }
}

// Run-length packets may not write past the image; missing pixels make the load fail.
bool decodeRunLength(Reader& in, unsigned char* pixels, std::size_t pixelCount, std::size_t bpp)
{
    std::size_t produced = 0;
    while (produced < pixelCount) {
        if (!in.has(1)) {
            return false;
        }
        const unsigned char packet = in.data[in.offset++];
        // The low seven bits hold the count less one, and the top bit marks a run. With 3 bytes
        // per pixel, 0x83 reads 3 bytes and writes four equal pixels, while 0x03 reads 12 bytes
        // for four separate ones. The count is capped at the pixels still missing.
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1, pixelCount - produced);
        const bool run = (packet & 0x80) != 0;
        const std::size_t bytesNeeded = run ? bpp : count * bpp;
        if (!in.has(bytesNeeded)) {
            return false;
        }
        unsigned char* dst = pixels + produced * bpp;
        if (run) {
            for (std::size_t i = 0; i < count; ++i) {
                std::memcpy(dst + i * bpp, in.data + in.offset, bpp);
            }
        } else {
            std::memcpy(dst, in.data + in.offset, count * bpp);
        }
        in.offset += bytesNeeded;
        produced += count;
    }
    return true;
}

bool flipRows(unsigned char* pixels, std::size_t width, std::size_t height, std::size_t bpp)
{
    const std::size_t rowBytes = width * bpp;
    auto* row = static_cast<unsigned char*>(std::malloc(rowBytes));
    if (row == nullptr) {
        return false;
    }
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 trade places,
    // and the middle row stays.
    for (std::size_t y = 0; y < height / 2; ++y) {
        unsigned char* top = pixels + y * rowBytes;
        unsigned char* bottom = pixels + (height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    return true;
}

// Checked before allocating, so a tiny file cannot claim gigabytes. A run-length packet takes
// at least a packet byte and one pixel value and yields at most 128 pixels.
bool hasEnoughData(std::uint8_t type, const Reader& in, std::size_t pixelCount, std::size_t bpp)
{
    if (type != kTypeTrueColorRle) {
        return in.has(pixelCount * bpp);
    }
    const std::size_t available = in.offset <= in.length ? in.length - in.offset : 0;
    // An upper bound only: 40 bytes at 3 bytes per pixel hold at most 10 packets, so up to 1280
    // pixels pass. The data may still run out while unpacking, which decodeRunLength detects.
    return pixelCount <= available / (1 + bpp) * 128;
}

TgaStatus checkHeader(const ImageTGA& image)
{
    // Tested first so that indexed images get their own status and not the general one for
    // unsupported types.
    if (image.type == kTypeIndexed) {
        return TgaIndexedColor;
    }
    if (image.type != kTypeTrueColor && image.type != kTypeGray &&
        image.type != kTypeTrueColorRle) {
        return TgaUnsupportedType;
    }
    if (!isSupportedDepth(image.pixelDepth) || image.width <= 0 || image.height <= 0) {
        return TgaUnsupportedType;
    }
    return TgaOk;
}

TgaStatus decodePixels(ImageTGA& image, Reader& in)
{
    const std::size_t bpp = image.pixelDepth / 8;
    // Both sides are at most 32767 here, so even at 4 bytes per pixel the size, 4294705156, fits
    // in 32 bits.
    const std::size_t pixelCount = std::size_t(image.width) * std::size_t(image.height);
    const std::size_t size = pixelCount * bpp;
    if (!hasEnoughData(image.type, in, pixelCount, bpp)) {
        return TgaReadError;
    }
    image.imageData = static_cast<unsigned char*>(std::malloc(size));
    if (image.imageData == nullptr) {
        return TgaMemoryError;
    }
    if (image.type == kTypeTrueColorRle) {
        if (!decodeRunLength(in, image.imageData, pixelCount, bpp)) {
            // The buffer stays attached to the image on failure; tgaLoadBuffer frees it.
            return TgaReadError;
        }
    } else {
        std::memcpy(image.imageData, in.data + in.offset, size);
    }
    swapRedBlue(image.imageData, pixelCount, bpp);
    if (image.flipped != 0) {
        if (!flipRows(image.imageData, image.width, image.height, bpp)) {
            return TgaMemoryError;
        }
        // Cleared because the rows are now in the same order as in an image that needed no flip.
        image.flipped = 0;
    }
    return TgaOk;
}

}  // namespace

ImageTGA* tgaLoadBuffer(const unsigned char* buffer, std::size_t length)
{
    if (buffer == nullptr) {
        return nullptr;
    }
    // Zeroed memory makes imageData null on the early returns, so tgaDestroy can free it without a
    // special case.
    auto* image = static_cast<ImageTGA*>(std::calloc(1, sizeof(ImageTGA)));
    if (image == nullptr) {
        return nullptr;
    }
    if (length < kHeaderLength) {
        image->status = TgaMemoryError;
        return image;
    }
    image->type = buffer[2];
    image->width = readLittle16(buffer + 12);
    image->height = readLittle16(buffer + 14);
    image->pixelDepth = buffer[16];
    // A set bit means that the file stores its top row first, which is the case decodePixels turns
    // over.
    image->flipped = (buffer[17] & kTopLeftOrigin) != 0 ? 1 : 0;
    image->status = checkHeader(*image);
    if (image->status != TgaOk) {
        return image;
    }
    Reader in{buffer, length, pixelDataOffset(buffer)};
    image->status = decodePixels(*image, in);
    if (image->status != TgaOk) {
        std::free(image->imageData);
        // Nulled after the free, or tgaDestroy would free the same block again.
        image->imageData = nullptr;
    }
    return image;
}

void tgaDestroy(ImageTGA* image)
{
    if (image != nullptr) {
        std::free(image->imageData);
        std::free(image);
    }
}

}  // namespace engine
