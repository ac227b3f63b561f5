#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

constexpr std::size_t kPkmHeaderLength = 16;

// The 16-byte header of a PKM file.
bool isValidPkmHeader(const unsigned char* header);
std::uint16_t getPkmWidth(const unsigned char* header);
std::uint16_t getPkmHeight(const unsigned char* header);

// Decodes width x height pixels (2 bytes per pixel as 5-6-5, 3 as red-green-blue) into out,
// whose rows are `stride` bytes apart. 0 on success; -1 with nothing written for another
// pixel size, a stride shorter than a row, or input shorter than the blocks.
int decodeEtc1Image(const unsigned char* in, std::size_t inLength, unsigned char* out,
                    std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                    std::uint32_t stride);

// One 8-byte block into 4 x 4 red-green-blue pixels, top row first.
void decodeEtc1Block(const unsigned char* block, unsigned char out[48]);

}  // namespace engine
