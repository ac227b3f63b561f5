// PKM files: the header decides the size, the ETC1 blocks follow.
#include "engine/base/ETC1Decoder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < engine::kPkmHeaderLength || !engine::isValidPkmHeader(data)) {
        return 0;
    }
    // Bounded so one input cannot ask for a huge output.
    const std::uint32_t width = engine::getPkmWidth(data) % 257;
    const std::uint32_t height = engine::getPkmHeight(data) % 257;
    const std::uint32_t bytesPerPixel = (data[7] & 1) != 0 ? 2 : 3;
    const std::uint32_t stride = width * bytesPerPixel + (data[6] & 3);
    std::vector<unsigned char> out(std::size_t(stride) * height);
    engine::decodeEtc1Image(data + engine::kPkmHeaderLength, size - engine::kPkmHeaderLength,
                            out.data(), width, height, bytesPerPixel, stride);
    return 0;
}
