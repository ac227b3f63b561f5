// PVRTC levels: one byte chooses the size and the bit rate, the rest are blocks.
#include "engine/base/PVRTCDecoder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    // Sides from 1 to 128; every third choice is not a power of two and must be refused.
    const std::uint32_t width = (data[0] & 0x07) == 7 ? 12 : 1u << (data[0] & 0x07);
    const std::uint32_t height = ((data[0] >> 3) & 0x07) == 7 ? 24 : 1u << ((data[0] >> 3) & 0x07);
    const bool twoBit = (data[0] & 0x40) != 0;
    std::vector<unsigned char> out(std::size_t(width) * height * 4);
    engine::decompressPvrtc(data + 1, size - 1, width, height, out.data(), twoBit);
    return 0;
}
