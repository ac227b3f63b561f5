/*
 * Decodes PVRTC texture data at two or four bits per pixel. For each pixel, decompressPvrtc finds
 * the 2 x 2 blocks whose centres surround it and unpacks them into a Neighbourhood, which is
 * reused until the pixel loop moves to other blocks. decodePixel then interpolates colours A and B
 * between the block centres and mixes the two by the pixel's modulation weight. Block coordinates
 * wrap at the image edges, which is why sides must be powers of two.
 */
#include "engine/base/PVRTCDecoder.h"

#include <algorithm>

namespace engine {

namespace {

// Share of colour B in eighths, indexed by the two-bit modulation value: 3 means 3/8 B and 5/8 A.
constexpr int kStandardWeights[4] = {0, 3, 5, 8};
// Values 1 and 2 both mix half and half; weightAt also marks 2 as transparent.
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

struct Colour {
    // Unpacked colours hold 0..31 for red, green and blue and 0..15 for alpha; interpolate widens
    // all four to 0..255.
    int channel[4];  // red, green, blue, alpha
};

struct Block {
    std::uint32_t modulation;
    std::uint32_t colours;
};

// The 2 x 2 blocks around a pixel, unpacked: colours A and B of each block and the
// modulation value and mode of each of their pixels, laid out as in the image.
struct Neighbourhood {
    Colour a[2][2];
    Colour b[2][2];
    // Sized for two blocks of 4 rows by two of up to 8 columns; four-bit data fills only the left
    // 8 columns.
    int value[8][16];
    int mode[8][16];
};

struct Level {
    const unsigned char* data;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t blockWidth;
    // Grid sizes count blocks, not pixels.
    std::uint32_t gridWidth;
    std::uint32_t gridHeight;
    bool twoBit;
};

bool isPowerOfTwo(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

int log2Of(std::uint32_t n)
{
    int bits = 0;
    while ((1u << bits) < n) {
        ++bits;
    }
    return bits;
}

std::uint32_t gridWidthOf(std::uint32_t width, bool twoBit)
{
    // At least two blocks each way, so even the smallest level takes 2 * 2 * 8 = 32 bytes.
    return std::max<std::uint32_t>(2, width / (twoBit ? 8 : 4));
}

std::uint32_t gridHeightOf(std::uint32_t height)
{
    return std::max<std::uint32_t>(2, height / 4);
}

std::size_t twiddle(std::uint32_t row, std::uint32_t column, std::uint32_t gridWidth,
                    std::uint32_t gridHeight)
{
    // Blocks are stored in Morton order: row bits go to even positions and column bits to odd
    // ones, for as many bits as the shorter side has. The longer side's remaining bits go on top.
    // In a grid 8 wide and 4 high, row 2, column 5 gives 4 + 2 = 6 from the shared bits, plus 1 <<
    // 4, so block 22.
    const int sharedBits = log2Of(std::min(gridWidth, gridHeight));
    std::size_t index = 0;
    for (int b = 0; b < sharedBits; ++b) {
        index |= std::size_t((row >> b) & 1) << (2 * b);
        index |= std::size_t((column >> b) & 1) << (2 * b + 1);
    }
    const std::uint32_t rest = gridWidth > gridHeight ? column : row;
    return index | (std::size_t(rest >> sharedBits) << (2 * sharedBits));
}

Block readBlock(const Level& level, std::uint32_t row, std::uint32_t column)
{
    const unsigned char* p = level.data + 8 * twiddle(row, column, level.gridWidth, level.gridHeight);
    // Assembled byte by byte as little-endian, so neither host byte order nor the alignment of
    // data matters.
    auto word = [](const unsigned char* q) {
        return std::uint32_t{q[0]} | (std::uint32_t{q[1]} << 8) | (std::uint32_t{q[2]} << 16) |
               (std::uint32_t{q[3]} << 24);
    };
    return {word(p), word(p + 4)};
}

int widen4(int v)
{
    // Repeats the top bit at the bottom so the full range is kept: 15 becomes 31 and 8 becomes 17.
    return (v << 1) | (v >> 3);
}

// Colour A passes its mode bit as 0, which costs its blue one real bit.
Colour unpackColour(std::uint32_t c, bool isColourA)
{
    // The top bit selects an opaque colour with five-bit channels; otherwise three bits go to
    // alpha and the other channels are narrower.
    if ((c & 0x8000) != 0) {
        int blue = c & 31;
        if (isColourA) {
            blue |= blue >> 4;
        }
        return {{int((c >> 10) & 31), int((c >> 5) & 31), blue, 15}};
    }
    int blue = isColourA ? ((c >> 1) & 7) : (c & 15);
    // Three bits widen the same way: 5 becomes 20 | 2 = 22.
    blue = isColourA ? ((blue << 2) | (blue >> 1)) : widen4(blue);
    return {{widen4((c >> 8) & 15), widen4((c >> 4) & 15), blue, int((c >> 12) & 7) << 1}};
}

void unpackModulation(const Block& block, bool twoBit, int originRow, int originColumn,
                      Neighbourhood& n)
{
    const int mode = block.colours & 1;
    const int columns = twoBit ? 8 : 4;
    int stored = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < columns; ++x) {
            int value = 0;
            if (!twoBit) {
                value = (block.modulation >> (2 * (y * 4 + x))) & 3;
            } else if (mode == 0) {
                value = ((block.modulation >> (y * 8 + x)) & 1) != 0 ? 3 : 0;
            } else if (((x + y) & 1) == 0) {
                // Only every other pixel is stored, as 16 two-bit values filling the 32-bit word.
                // The rest stay 0 here, and weightAt derives their weight from neighbours.
                value = (block.modulation >> (2 * stored++)) & 3;
            }
            n.value[originRow + y][originColumn + x] = value;
            n.mode[originRow + y][originColumn + x] = mode;
        }
    }
}

void unpackNeighbourhood(const Level& level, std::uint32_t x0, std::uint32_t y0, Neighbourhood& n)
{
    for (std::uint32_t dy = 0; dy < 2; ++dy) {
        for (std::uint32_t dx = 0; dx < 2; ++dx) {
            // Masking wraps past the last block to the first; it works because grid sizes are
            // powers of two.
            const std::uint32_t row = (y0 + dy) & (level.gridHeight - 1);
            const std::uint32_t column = (x0 + dx) & (level.gridWidth - 1);
            const Block block = readBlock(level, row, column);
            // Bit 0 is the modulation mode, not colour, so it is cleared before unpacking.
            n.a[dy][dx] = unpackColour(block.colours & 0xFFFE, true);
            n.b[dy][dx] = unpackColour(block.colours >> 16, false);
            unpackModulation(block, level.twoBit, int(dy * 4), int(dx * level.blockWidth), n);
        }
    }
}

Colour interpolate(const Colour (&c)[2][2], int du, int dv, const Level& level)
{
    const int w = int(level.blockWidth);
    Colour result{};
    for (int i = 0; i < 4; ++i) {
        // Bilinear blend without division: the corner weights add up to 4 * w, 16 for four-bit
        // data and 32 for two-bit.
        const int t1 = c[0][0].channel[i] * w + du * (c[0][1].channel[i] - c[0][0].channel[i]);
        const int t2 = c[1][0].channel[i] * w + du * (c[1][1].channel[i] - c[1][0].channel[i]);
        int value = t1 * 4 + dv * (t2 - t1);
        const bool alpha = i == 3;
        if (level.twoBit) {
            value >>= alpha ? 1 : 2;
        } else if (!alpha) {
            value >>= 1;
        }
        // The shifts above leave at most 248 for colour and 240 for alpha; adding the top bits
        // stretches both to 255. For example, 31 in four-bit data gives 496, then 248, then 248 +
        // 7.
        result.channel[i] = value + (value >> (alpha ? 4 : 5));
    }
    return result;
}

// The pixel's weight, and whether it is punched through.
int weightAt(const Neighbourhood& n, int u, int v, bool evenPixel, const Level& level,
             bool& punchThrough)
{
    punchThrough = false;
    const int value = n.value[v][u];
    if (n.mode[v][u] == 0) {
        return kStandardWeights[value];
    }
    if (!level.twoBit) {
        punchThrough = value == 2;
        return kPunchThroughWeights[value];
    }
    if (evenPixel) {
        return kStandardWeights[value];
    }
    // An odd pixel's four direct neighbours are even, so their values were stored. decodePixel
    // keeps u within 4..11 and v within 2..5 here, so these indices stay inside the arrays.
    const int sum = kStandardWeights[n.value[v - 1][u]] + kStandardWeights[n.value[v + 1][u]] +
                    kStandardWeights[n.value[v][u - 1]] + kStandardWeights[n.value[v][u + 1]];
    return (sum + 2) / 4;
}

void decodePixel(const Level& level, const Neighbourhood& n, std::uint32_t x, std::uint32_t y,
                 unsigned char* out)
{
    const std::uint32_t w = level.blockWidth;
    // Position within the 2 x 2 blocks: a pixel in the left half of its block belongs to the
    // right-hand block, so w is added. With w = 4, x = 5 gives u = 5, three steps past the left
    // centre, while x = 6 gives u = 2, exactly on it.
    const int u = int((x & (w - 1)) | ((~x & (w / 2)) << 1));
    const int v = int((y & 3) | ((~y & 2) << 1));
    const Colour a = interpolate(n.a, u - int(w / 2), v - 2, level);
    const Colour b = interpolate(n.b, u - int(w / 2), v - 2, level);
    bool punchThrough = false;
    const int weight = weightAt(n, u, v, ((x + y) & 1) == 0, level, punchThrough);
    unsigned char* pixel = out + (std::size_t{y} * level.width + x) * 4;
    for (int i = 0; i < 4; ++i) {
        // The weight is 0..8, so the result lies between a and b and fits a byte.
        pixel[i] = static_cast<unsigned char>((a.channel[i] * 8 + weight * (b.channel[i] - a.channel[i])) >> 3);
    }
    if (punchThrough) {
        pixel[3] = 0;
    }
}

}  // namespace

std::size_t pvrtcDataLength(std::uint32_t width, std::uint32_t height, bool twoBitsPerPixel)
{
    // Widened before multiplying so that the product is not computed in 32 bits.
    return std::size_t{gridWidthOf(width, twoBitsPerPixel)} * gridHeightOf(height) * 8;
}

bool decompressPvrtc(const unsigned char* data, std::size_t dataLength, std::uint32_t width,
                     std::uint32_t height, unsigned char* out, bool twoBitsPerPixel)
{
    if (data == nullptr || !isPowerOfTwo(width) || !isPowerOfTwo(height) ||
        dataLength < pvrtcDataLength(width, height, twoBitsPerPixel)) {
        return false;
    }
    const Level level{data, width, height, twoBitsPerPixel ? 8u : 4u,
                      gridWidthOf(width, twoBitsPerPixel), gridHeightOf(height), twoBitsPerPixel};
    Neighbourhood n{};
    // No real block index reaches this value, so the first pixel always unpacks.
    std::uint32_t lastX0 = UINT32_MAX;
    std::uint32_t lastY0 = UINT32_MAX;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Blocks change at their centres, hence the half-block shift. The unsigned subtraction
            // wraps: at x = 0 in a four-bit level 16 wide, 14 / 4 picks block 3, the last column.
            const std::uint32_t x0 = ((x - level.blockWidth / 2) & (width - 1)) / level.blockWidth;
            const std::uint32_t y0 = ((y - 2) & (height - 1)) / 4;
            if (x0 != lastX0 || y0 != lastY0) {
                unpackNeighbourhood(level, x0, y0, n);
                lastX0 = x0;
                lastY0 = y0;
            }
            decodePixel(level, n, x, y, out);
        }
    }
    return true;
}

}  // namespace engine
