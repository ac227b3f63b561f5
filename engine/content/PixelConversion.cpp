/*
 * Converts pixel blocks by pairing a reader, which widens one source pixel to 8-bit RGBA, with a
 * writer, which packs that into the target layout. convertPixelData picks the function for the
 * source format, a switch there picks the writer, and convertWith runs the loop into a new malloc
 * buffer. Pairs without a conversion go through unchanged, which hands the caller's own buffer
 * back under the format its bytes are in. The 16-bit formats are read and written low byte first,
 * whatever the machine's byte order.
 */
#include "engine/content/PixelConversion.h"

#include <cstdint>
#include <cstdlib>

namespace engine {

using backend::PixelFormat;

namespace {

// One pixel on its way between formats: every reader widens to this, every writer narrows.
struct Pixel {
    uint8_t r, g, b, a;
};

// The low byte comes first: bytes 0x34, 0x12 read as 0x1234. Building the word from bytes also
// avoids any alignment demand on the pointer.
uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Mirrors readWord, so a word written here reads back the same.
void writeWord(uint8_t* p, unsigned word)
{
    p[0] = static_cast<uint8_t>(word & 0xFF);
    p[1] = static_cast<uint8_t>((word >> 8) & 0xFF);
}

// Rounds to nearest, so pure grey sources keep their level.
uint8_t greyOf(const Pixel& p)
{
    // The weights add up to 1000, so r = g = b = v gives exactly v, while pure red 255 gives 76745
    // / 1000 = 76.
    return static_cast<uint8_t>((299u * p.r + 587u * p.g + 114u * p.b + 500u) / 1000u);
}

// Grey is repeated in all three colours, so greyOf later returns the same level; the pixel counts
// as opaque.
struct ReadI8 {
    static constexpr std::size_t kBytes = 1;
    static Pixel read(const uint8_t* s) { return {s[0], s[0], s[0], 255}; }
};
struct ReadAI88 {
    static constexpr std::size_t kBytes = 2;
    static Pixel read(const uint8_t* s) { return {s[0], s[0], s[0], s[1]}; }
};
struct ReadRGB888 {
    static constexpr std::size_t kBytes = 3;
    static Pixel read(const uint8_t* s) { return {s[0], s[1], s[2], 255}; }
};
struct ReadRGBA8888 {
    static constexpr std::size_t kBytes = 4;
    static Pixel read(const uint8_t* s) { return {s[0], s[1], s[2], s[3]}; }
};
struct ReadBGRA8888 {
    static constexpr std::size_t kBytes = 4;
    static Pixel read(const uint8_t* s) { return {s[2], s[1], s[0], s[3]}; }
};
// Coverage carries no colour, so the pixel becomes black with that alpha.
struct ReadA8 {
    static constexpr std::size_t kBytes = 1;
    static Pixel read(const uint8_t* s) { return {0, 0, 0, s[0]}; }
};
// Widening leaves the low bits zero: callers rely on the exact values, not on full range.
struct ReadRGB565 {
    static constexpr std::size_t kBytes = 2;
    static Pixel read(const uint8_t* s)
    {
        const unsigned w = readWord(s);
        // Each field is shifted so that its top bit lands on bit 7, and the mask removes its
        // neighbours: 0xFFFF reads as 248, 252, 248, not as 255 in each.
        return {uint8_t((w >> 8) & 0xF8), uint8_t((w >> 3) & 0xFC), uint8_t((w << 3) & 0xF8), 255};
    }
};
struct ReadRGBA4444 {
    static constexpr std::size_t kBytes = 2;
    static Pixel read(const uint8_t* s)
    {
        const unsigned w = readWord(s);
        // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255
        // and 8 becomes 136. Unlike the 5- and 6-bit fields, these reach full range.
        return {uint8_t((w >> 12) * 17), uint8_t(((w >> 8) & 15) * 17),
                uint8_t(((w >> 4) & 15) * 17), uint8_t((w & 15) * 17)};
    }
};
struct ReadRGB5A1 {
    static constexpr std::size_t kBytes = 2;
    static Pixel read(const uint8_t* s)
    {
        const unsigned w = readWord(s);
        // Red is in bits 11 to 15, green in 6 to 10, blue in 1 to 5 and alpha in bit 0, which
        // expands to either 0 or 255.
        return {uint8_t((w >> 8) & 0xF8), uint8_t((w >> 3) & 0xF8), uint8_t((w << 2) & 0xF8),
                uint8_t((w & 1) ? 255 : 0)};
    }
};

struct WriteRGBA8888 {
    static constexpr std::size_t kBytes = 4;
    static void write(const Pixel& p, uint8_t* d)
    {
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
        d[3] = p.a;
    }
};
struct WriteRGB888 {
    static constexpr std::size_t kBytes = 3;
    static void write(const Pixel& p, uint8_t* d)
    {
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
    }
};
struct WriteRGB565 {
    static constexpr std::size_t kBytes = 2;
    static void write(const Pixel& p, uint8_t* d)
    {
        // The low bits are cut off, not rounded: 255, 128, 0 packs to 31, 32, 0, the word 0xFC00.
        // A pixel that came from ReadRGB565 packs back to its original word.
        writeWord(d, ((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3));
    }
};
// Colour collapses to one grey level, and alpha is kept beside it as the second byte.
struct WriteAI88 {
    static constexpr std::size_t kBytes = 2;
    static void write(const Pixel& p, uint8_t* d)
    {
        d[0] = greyOf(p);
        d[1] = p.a;
    }
};
// Only alpha survives, so an opaque source turns into a block of 255s. Sources without alpha that
// need something else are handled before this writer is chosen.
struct WriteA8 {
    static constexpr std::size_t kBytes = 1;
    static void write(const Pixel& p, uint8_t* d) { d[0] = p.a; }
};
struct WriteI8 {
    static constexpr std::size_t kBytes = 1;
    static void write(const Pixel& p, uint8_t* d) { d[0] = greyOf(p); }
};
struct WriteRGBA4444 {
    static constexpr std::size_t kBytes = 2;
    static void write(const Pixel& p, uint8_t* d)
    {
        // Keeps the upper four bits of each channel, which exactly undoes the multiplication by 17
        // in ReadRGBA4444: 136 goes back to 8.
        writeWord(d, ((p.r >> 4) << 12) | ((p.g >> 4) << 8) | ((p.b >> 4) << 4) | (p.a >> 4));
    }
};
struct WriteRGB5A1 {
    static constexpr std::size_t kBytes = 2;
    static void write(const Pixel& p, uint8_t* d)
    {
        // One bit of alpha remains, so 127 becomes transparent and 128 opaque.
        writeWord(d, ((p.r >> 3) << 11) | ((p.g >> 3) << 6) | ((p.b >> 3) << 1) | (p.a >> 7));
    }
};
struct WriteBGR5A1 {
    static constexpr std::size_t kBytes = 2;
    static void write(const Pixel& p, uint8_t* d)
    {
        // The same fields as RGB5A1, but with alpha in the top bit and the colours one place
        // lower: opaque pure red is 0x8000 | 0x7C00 = 0xFC00.
        writeWord(d, ((p.a >> 7) << 15) | ((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3));
    }
};

// The whole pixels of the source in order; trailing bytes of a partial pixel are dropped.
// A failed allocation reports the source unchanged, so nobody mistakes it for a conversion.
template <class Reader, class Writer>
PixelFormat convertWith(uint8_t* data, std::size_t length, PixelFormat from, PixelFormat to,
                        uint8_t** outData, std::size_t* outLength)
{
    const std::size_t count = length / Reader::kBytes;
    const std::size_t bytes = count * Writer::kBytes;
    // malloc(0) may return null, which would look like a failed allocation, so an empty source
    // still gets a one-byte buffer, with *outLength 0.
    auto* out = static_cast<uint8_t*>(std::malloc(bytes > 0 ? bytes : 1));
    if (out == nullptr) {
        *outData = data;
        *outLength = length;
        return from;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Output goes to a separate buffer, so the source stays intact and a target pixel may be
        // wider than a source pixel.
        Writer::write(Reader::read(data + i * Reader::kBytes), out + i * Writer::kBytes);
    }
    *outData = out;
    *outLength = bytes;
    return to;
}

// Nothing is allocated here, so *outData equals data and the caller must not free it as a new
// buffer. reportAs differs from the source format only where the same bytes are valid under
// another name.
PixelFormat unchanged(uint8_t* data, std::size_t length, PixelFormat reportAs, uint8_t** outData,
                      std::size_t* outLength)
{
    *outData = data;
    *outLength = length;
    return reportAs;
}

// The targets every generic source shares; `Reader` picks the source.
template <class Reader>
PixelFormat convertToCommonTarget(uint8_t* data, std::size_t length, PixelFormat from,
                                  PixelFormat to, uint8_t** outData, std::size_t* outLength)
{
    switch (to) {
    case PixelFormat::RGBA8888:
        return convertWith<Reader, WriteRGBA8888>(data, length, from, to, outData, outLength);
    case PixelFormat::RGB888:
        return convertWith<Reader, WriteRGB888>(data, length, from, to, outData, outLength);
    case PixelFormat::RGB565:
    // Shares the RGB565 writer because the bit layout is the same; only the reported format
    // differs.
    case PixelFormat::MTL_B5G6R5:
        return convertWith<Reader, WriteRGB565>(data, length, from, to, outData, outLength);
    case PixelFormat::AI88:
        return convertWith<Reader, WriteAI88>(data, length, from, to, outData, outLength);
    case PixelFormat::A8:
        return convertWith<Reader, WriteA8>(data, length, from, to, outData, outLength);
    case PixelFormat::I8:
        return convertWith<Reader, WriteI8>(data, length, from, to, outData, outLength);
    case PixelFormat::RGBA4444:
    case PixelFormat::MTL_ABGR4:
        return convertWith<Reader, WriteRGBA4444>(data, length, from, to, outData, outLength);
    case PixelFormat::RGB5A1:
        return convertWith<Reader, WriteRGB5A1>(data, length, from, to, outData, outLength);
    case PixelFormat::MTL_BGR5A1:
        return convertWith<Reader, WriteBGR5A1>(data, length, from, to, outData, outLength);
    default:
        // Reporting the source format is how the caller learns that the target was not reached.
        return unchanged(data, length, from, outData, outLength);
    }
}

// Sources that only widen to RGBA8888 (or are re-labelled for the GPU's own layout).
template <class Reader>
PixelFormat convertToRGBA8888Only(uint8_t* data, std::size_t length, PixelFormat from,
                                  PixelFormat to, uint8_t** outData, std::size_t* outLength)
{
    if (to != PixelFormat::RGBA8888) {
        return unchanged(data, length, from, outData, outLength);
    }
    return convertWith<Reader, WriteRGBA8888>(data, length, from, to, outData, outLength);
}

}  // namespace

PixelFormat convertI8Pixels(unsigned char* data, std::size_t length, PixelFormat to,
                            unsigned char** outData, std::size_t* outLength)
{
    // Same bytes, read as coverage instead of grey.
    if (to == PixelFormat::A8) {
        // The result equals the requested format although no buffer was made, so ownership must be
        // judged by comparing pointers, not by the returned format.
        return unchanged(data, length, PixelFormat::A8, outData, outLength);
    }
    return convertToCommonTarget<ReadI8>(data, length, PixelFormat::I8, to, outData, outLength);
}

PixelFormat convertAI88Pixels(unsigned char* data, std::size_t length, PixelFormat to,
                              unsigned char** outData, std::size_t* outLength)
{
    return convertToCommonTarget<ReadAI88>(data, length, PixelFormat::AI88, to, outData,
                                           outLength);
}

PixelFormat convertRGB888Pixels(unsigned char* data, std::size_t length, PixelFormat to,
                                unsigned char** outData, std::size_t* outLength)
{
    // Without an alpha channel, coverage is taken from brightness.
    if (to == PixelFormat::A8) {
        convertWith<ReadRGB888, WriteI8>(data, length, PixelFormat::RGB888, to, outData,
                                         outLength);
        // The grey writer fills the A8 buffer. An *outData still equal to data means the
        // allocation failed, and the bytes are still RGB888.
        return *outData == data ? PixelFormat::RGB888 : PixelFormat::A8;
    }
    return convertToCommonTarget<ReadRGB888>(data, length, PixelFormat::RGB888, to, outData,
                                             outLength);
}

PixelFormat convertRGBA8888Pixels(unsigned char* data, std::size_t length, PixelFormat to,
                                  unsigned char** outData, std::size_t* outLength)
{
    return convertToCommonTarget<ReadRGBA8888>(data, length, PixelFormat::RGBA8888, to, outData,
                                               outLength);
}

PixelFormat convertPixelData(unsigned char* data, std::size_t length, PixelFormat from,
                             PixelFormat to, unsigned char** outData, std::size_t* outLength)
{
    // AUTO asks for no particular format, so the pixels stay as they are.
    if (to == from || to == PixelFormat::AUTO) {
        return unchanged(data, length, from, outData, outLength);
    }
    switch (from) {
    case PixelFormat::I8:
        return convertI8Pixels(data, length, to, outData, outLength);
    case PixelFormat::AI88:
        return convertAI88Pixels(data, length, to, outData, outLength);
    case PixelFormat::RGB888:
        return convertRGB888Pixels(data, length, to, outData, outLength);
    case PixelFormat::RGBA8888:
        return convertRGBA8888Pixels(data, length, to, outData, outLength);
    case PixelFormat::BGRA8888:
        return convertToRGBA8888Only<ReadBGRA8888>(data, length, from, to, outData, outLength);
    case PixelFormat::A8:
        return convertToRGBA8888Only<ReadA8>(data, length, from, to, outData, outLength);
    case PixelFormat::RGB565:
        // The bits already match the target, so a new label is enough and no copy is made.
        if (to == PixelFormat::MTL_B5G6R5) {
            return unchanged(data, length, to, outData, outLength);
        }
        return convertToRGBA8888Only<ReadRGB565>(data, length, from, to, outData, outLength);
    case PixelFormat::RGBA4444:
        if (to == PixelFormat::MTL_ABGR4) {
            return unchanged(data, length, to, outData, outLength);
        }
        return convertToRGBA8888Only<ReadRGBA4444>(data, length, from, to, outData, outLength);
    case PixelFormat::RGB5A1:
        // A new label would not do here, because the alpha bit moves from the bottom of the word
        // to the top: 0xF801, opaque red, becomes 0xFC00.
        if (to == PixelFormat::MTL_BGR5A1) {
            return convertWith<ReadRGB5A1, WriteBGR5A1>(data, length, from, to, outData,
                                                        outLength);
        }
        return convertToRGBA8888Only<ReadRGB5A1>(data, length, from, to, outData, outLength);
    default:
        return unchanged(data, length, from, outData, outLength);
    }
}

}  // namespace engine
