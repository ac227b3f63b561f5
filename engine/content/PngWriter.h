#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Encodes RGBA pixels (top row first) as a PNG. The file carries nothing but the pixels (no
// time or text chunks), so the same pixels always give the same bytes.
class PngWriter {
public:
    // False (with the reason in `error`) when the size is empty or libpng fails.
    static bool encode(const unsigned char* rgba, int width, int height, std::vector<std::uint8_t>& png,
                       std::string* error = nullptr);
    // Grey and alpha byte pairs (straight alpha, top row first), written as such: half the
    // bytes of RGBA for pictures whose every pixel is grey.
    static bool encodeGreyAlpha(const unsigned char* greyAlpha, int width, int height,
                                std::vector<std::uint8_t>& png, std::string* error = nullptr);
    // Encodes and replaces the file atomically.
    static bool write(const std::string& path, const unsigned char* rgba, int width, int height,
                      std::string* error = nullptr);
};

} // namespace engine
