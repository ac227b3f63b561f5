// S3TC levels: two bytes choose the size and the format, the rest are blocks.
#include "engine/base/S3TCDecoder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::uint32_t width = data[0] & 0x7F;
    const std::uint32_t height = data[1] & 0x7F;
    const auto format = static_cast<engine::S3tcFormat>((data[0] >> 7) * 2 + (data[1] >> 7) * 4 + 1);
    std::vector<std::uint32_t> out(std::size_t(width) * height);
    engine::decodeS3tc(data + 2, size - 2, out.data(), width, height, format);
    return 0;
}
