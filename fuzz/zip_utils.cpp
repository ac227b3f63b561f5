// Compressed buffers as they arrive from files and downloads.
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A small first buffer makes every input exercise the growing, and keeps the runs fast.
    unsigned char* out = nullptr;
    std::size_t outLength = 0;
    const int status = engine::ZipUtils::inflateMemoryWithHint(data, size, &out, &outLength, 64);
    if (status == 0 && (out == nullptr || outLength > engine::ZipUtils::kMaxInflatedLength)) {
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
