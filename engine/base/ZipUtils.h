#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Unpacks gzip/zlib streams and EGZ containers held in memory. Every buffer handed back
// comes from malloc and belongs to the caller, who releases it with free.
class ZipUtils {
public:
    // Largest unpacked size accepted, so a hostile stream cannot exhaust memory.
    static constexpr std::size_t kMaxInflatedLength = std::size_t{256} << 20;
    static constexpr std::size_t kFirstInflateSize = std::size_t{256} << 10;

    static bool isGZipBuffer(const unsigned char* buffer, std::size_t length);
    static bool isEGZBuffer(const unsigned char* buffer, std::size_t length);

    // The unpacked length, or 0 on failure (then *out is null).
    static std::size_t inflateMemory(const unsigned char* in, std::size_t length,
                                     unsigned char** out);
    // A zlib status: 0 on success, with *out and *outLength set; otherwise *out may hold a
    // buffer the caller frees.
    static int inflateMemoryWithHint(const unsigned char* in, std::size_t length,
                                     unsigned char** out, std::size_t* outLength,
                                     std::size_t firstSize);
    // The unpacked length, or -1 on failure (then *out is null).
    static std::int64_t inflateEGZBuffer(const unsigned char* buffer, std::size_t length,
                                         unsigned char** out);
};

}  // namespace engine
