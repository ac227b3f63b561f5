// Draws the statistics font (white 5 x 7 glyphs, doubled across and tripled down, with a faint
// dark edge, on transparent black) as an RGBA PNG and writes it out as a C++ source.
#include <zlib.h>

#include "tools/HelpOption.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 999;
constexpr int kHeight = 54;
constexpr int kCellWidth = 12;
constexpr int kInkTop = 10;
constexpr char kFirstChar = '.';
constexpr std::uint8_t kEdgeAlpha = 72;

struct Glyph {
    char c;
    const char* rows[7];
};

// Only what the statistics labels show is drawn; the other cells stay empty.
const Glyph kGlyphs[] = {
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

using Image = std::vector<std::uint8_t>;

void setPixel(Image& image, int x, int y, std::uint8_t grey, std::uint8_t alpha)
{
    std::uint8_t* p = &image[(std::size_t(y) * kWidth + x) * 4];
    p[0] = p[1] = p[2] = grey;
    p[3] = alpha;
}

std::vector<bool> inkMask()
{
    std::vector<bool> ink(std::size_t(kWidth) * kHeight, false);
    for (const Glyph& glyph : kGlyphs) {
        const int left = (glyph.c - kFirstChar) * kCellWidth + 1;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (glyph.rows[row][column] != '#') {
                    continue;
                }
                for (int dy = 0; dy < 3; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        ink[std::size_t(kInkTop + row * 3 + dy) * kWidth + left + column * 2 + dx] = true;
                    }
                }
            }
        }
    }
    return ink;
}

Image draw()
{
    Image image(std::size_t(kWidth) * kHeight * 4, 0);
    const std::vector<bool> ink = inkMask();
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && ink[std::size_t(y) * kWidth + x];
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (inked(x, y)) {
                setPixel(image, x, y, 255, 255);
            } else if (inked(x - 1, y) || inked(x + 1, y) || inked(x, y - 1) || inked(x, y + 1)) {
                setPixel(image, x, y, 0, kEdgeAlpha);
            }
        }
    }
    return image;
}

void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(char((value >> shift) & 0xFF));
    }
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    appendBigEndian(png, std::uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    appendBigEndian(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string encodePng(const Image& image)
{
    std::string raw;
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(&image[std::size_t(y) * kWidth * 4]), kWidth * 4);
    }
    uLongf packedLength = compressBound(uLong(raw.size()));
    std::string packed(packedLength, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    packed.resize(packedLength);

    std::string header;
    appendBigEndian(header, kWidth);
    appendBigEndian(header, kHeight);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

bool writeSource(const std::string& png, const char* path)
{
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file,
                 "// Generated by tools/fpsfont (the statistics font, %d x %d RGBA PNG). Do not edit.\n"
                 "#include \"engine/base/FpsImage.h\"\n\nnamespace engine {\n\n"
                 "const unsigned char fpsImagePng[] = {",
                 kWidth, kHeight);
    for (std::size_t i = 0; i < png.size(); ++i) {
        std::fprintf(file, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", unsigned(std::uint8_t(png[i])));
    }
    std::fprintf(file,
                 "\n};\n\nstd::size_t fpsImageLength()\n{\n    return sizeof(fpsImagePng);\n}\n\n"
                 "}  // namespace engine\n");
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage = "usage: fpsfont <output.cpp>\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return writeSource(encodePng(draw()), argv[1]) ? 0 : 1;
}
