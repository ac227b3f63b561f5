// Compressed buffers as they arrive from files and downloads.
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    unsigned char* out = nullptr;
    const std::size_t inflated = engine::ZipUtils::inflateMemory(data, size, &out);
    if ((inflated == 0) != (out == nullptr)) {
        std::abort();
    }
    std::free(out);
    if (engine::ZipUtils::isEGZBuffer(data, size)) {
        const std::int64_t unpacked = engine::ZipUtils::inflateEGZBuffer(data, size, &out);
        if ((unpacked < 0) != (out == nullptr)) {
            std::abort();
        }
        std::free(out);
    }
    return 0;
}
