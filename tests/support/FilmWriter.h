// Writes a small film with the ffmpeg program's MPEG-4 encoder, so decoding tests need no stored
// video, and no test links the decoding libraries the engine opens only while a film plays.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace engine::test {

using Rgb = std::array<uint8_t, 3>;

// An MPEG-4 film of `frames` pictures at `fps`, coloured by `colourOf` (frame index, x, y;
// colour is taken per 2 x 2 block). True when the whole file was written.
inline bool writeFilm(const std::string& path, int width, int height, int fps, int frames,
                      const std::function<Rgb(int, int, int)>& colourOf)
{
    const std::string command = "ffmpeg -loglevel error -nostdin -y -f rawvideo -pix_fmt yuv420p -s " +
                                std::to_string(width) + "x" + std::to_string(height) + " -r " + std::to_string(fps) +
                                " -i pipe:0 -c:v mpeg4 -b:v 400k -g " + std::to_string(fps) + " '" + path + "'";
    FILE* encoder = popen(command.c_str(), "w");
    if (encoder == nullptr)
        return false;
    const int half = (width / 2) * (height / 2);
    std::vector<uint8_t> picture(static_cast<size_t>(width * height + 2 * half));
    bool ok = true;
    for (int i = 0; ok && i < frames; ++i) {
        uint8_t* luma = picture.data();
        uint8_t* blue = luma + width * height;
        uint8_t* red = blue + half;
        for (int row = 0; row < height / 2; ++row)
            for (int column = 0; column < width / 2; ++column) {
                // BT.601 limited range, as the decoder's default conversion expects.
                const Rgb c = colourOf(i, column * 2, row * 2);
                const double r = c[0], g = c[1], b = c[2];
                const auto y = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        luma[(row * 2 + dy) * width + column * 2 + dx] = y;
                blue[row * (width / 2) + column] = uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
                red[row * (width / 2) + column] = uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
            }
        ok = std::fwrite(picture.data(), 1, picture.size(), encoder) == picture.size();
    }
    return pclose(encoder) == 0 && ok;
}

// Zeroes the payload of the film's media data box: the container and its picture stream still
// read, but not one picture decodes. True when the box was found and the file rewritten.
inline bool breakPictures(const std::string& path)
{
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Top-level boxes: a 32-bit big-endian size (the header's 8 bytes included), then the type.
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::size_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | static_cast<uint8_t>(bytes[at + i]);
        if (size < 8 || at + size > bytes.size())
            return false;
        if (std::string(&bytes[at + 4], 4) == "mdat") {
            std::fill(bytes.begin() + static_cast<long>(at + 8), bytes.begin() + static_cast<long>(at + size), 0);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        }
        at += size;
    }
    return false;
}

}  // namespace engine::test
