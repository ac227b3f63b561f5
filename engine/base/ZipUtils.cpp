/*
 * Inflates gzip, zlib and EGZ data held in memory into malloc buffers. Plain streams go through
 * inflateMemoryWithHint, which starts with a guessed output size and lets runInflate alternate
 * between feeding input and doubling the buffer. EGZ data declares its unpacked size in a 16-byte
 * header, so inflateEGZBuffer checks that header, allocates once and unpacks in a single call.
 * Both paths refuse to go beyond kMaxInflatedLength.
 */
#include "engine/base/ZipUtils.h"

#include "engine/base/ByteOrder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kEgzHeaderLength = 16;
// 15 selects the largest window, 32 KB, and adding 32 makes zlib detect a gzip or zlib header by
// itself.
constexpr int kAutoDetectWindowBits = 15 + 32;
// No deflate stream unpacks to more than 1032 times its own size.
constexpr std::size_t kMaxDeflateRatio = 1032;

// zlib counts input in 32-bit units; longer input is handed over in slices.
void feedInput(z_stream& stream, const unsigned char*& next, std::size_t& remaining)
{
    // Input zlib has not consumed yet must stay in place, so a new slice is set only once the last
    // one is used up.
    if (stream.avail_in != 0 || remaining == 0) {
        return;
    }
    const std::size_t slice = std::min<std::size_t>(remaining, UINT_MAX);
    stream.next_in = const_cast<Bytef*>(next);
    stream.avail_in = static_cast<uInt>(slice);
    next += slice;
    remaining -= slice;
}

bool growOutput(z_stream& stream, unsigned char** out, std::size_t& size)
{
    // At the limit the stream is refused rather than cut short.
    if (size >= ZipUtils::kMaxInflatedLength) {
        return false;
    }
    // Doubling keeps the number of reallocations low: 256 KB becomes 512 KB, then 1 MB. Since size
    // is below the limit here, size * 2 cannot overflow.
    const std::size_t grown = std::min(size * 2, ZipUtils::kMaxInflatedLength);
    auto* bigger = static_cast<unsigned char*>(std::realloc(*out, grown));
    // A failed realloc leaves the old block valid and still in *out, so the caller can free it.
    if (bigger == nullptr) {
        return false;
    }
    *out = bigger;
    // The block may have moved, so next_out is rebuilt from the new address. The old buffer was
    // full, so writing resumes at offset size.
    stream.next_out = bigger + size;
    stream.avail_out = static_cast<uInt>(grown - size);
    size = grown;
    return true;
}

int runInflate(z_stream& stream, const unsigned char* in, std::size_t length,
               unsigned char** out, std::size_t& size)
{
    const unsigned char* next = in;
    std::size_t remaining = length;
    for (;;) {
        feedInput(stream, next, remaining);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            return Z_OK;
        }
        // Z_NEED_DICT is a positive code, not an error code, but no dictionary is ever supplied
        // here, so it counts as bad data.
        if (status == Z_NEED_DICT) {
            return Z_DATA_ERROR;
        }
        // Z_BUF_ERROR only means that no progress was possible; the checks below decide whether
        // more output or more input can cure it.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return status;
        }
        if (stream.avail_out != 0) {
            // Output space is left, so inflate stopped for want of input: a truncated stream.
            if (stream.avail_in == 0 && remaining == 0) {
                return Z_DATA_ERROR;
            }
            continue;
        }
        if (!growOutput(stream, out, size)) {
            return Z_MEM_ERROR;
        }
    }
}

}  // namespace

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, std::size_t length)
{
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isEGZBuffer(const unsigned char* buffer, std::size_t length)
{
    if (buffer == nullptr || length < kEgzHeaderLength) {
        return false;
    }
    // Accepts both signatures, while inflateEGZBuffer unpacks only "EGZ!", so true here does not
    // promise that unpacking will work.
    return std::memcmp(buffer, "EGZ!", 4) == 0 || std::memcmp(buffer, "EGZp", 4) == 0;
}

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, std::size_t length,
                                    unsigned char** out, std::size_t* outLength,
                                    std::size_t firstSize)
{
    *out = nullptr;
    if (in == nullptr && length != 0) {
        return Z_STREAM_ERROR;
    }
    // The lower bound avoids malloc(0), which may return null; the upper bound keeps the size
    // within zlib's 32-bit avail_out.
    std::size_t size = std::clamp<std::size_t>(firstSize, 1, kMaxInflatedLength);
    *out = static_cast<unsigned char*>(std::malloc(size));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }
    z_stream stream{};
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(size);
    const int initStatus = inflateInit2(&stream, kAutoDetectWindowBits);
    if (initStatus != Z_OK) {
        // The output block stays in *out on this path too, and the caller frees it.
        return initStatus;
    }
    const int status = runInflate(stream, in, length, out, size);
    if (status == Z_OK) {
        *outLength = size - stream.avail_out;
    }
    inflateEnd(&stream);
    return status;
}

std::size_t ZipUtils::inflateMemory(const unsigned char* in, std::size_t length,
                                    unsigned char** out)
{
    std::size_t outLength = 0;
    *out = nullptr;
    const int status = inflateMemoryWithHint(in, length, out, &outLength, kFirstInflateSize);
    // Frees whatever a failed run left behind, so the caller sees either a result or null.
    if (status != Z_OK || *out == nullptr) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

std::int64_t ZipUtils::inflateEGZBuffer(const unsigned char* buffer, std::size_t length,
                                        unsigned char** out)
{
    *out = nullptr;
    // The enciphered form needs a key that nothing in this program provides.
    if (buffer == nullptr || length < kEgzHeaderLength || std::memcmp(buffer, "EGZ!", 4) != 0) {
        return -1;
    }
    // Header fields are big-endian: bytes 0 and 2 read as 2.
    const unsigned compression = (unsigned{buffer[4]} << 8) | buffer[5];
    const unsigned version = (unsigned{buffer[6]} << 8) | buffer[7];
    if (compression != 0 || version > 2) {
        return -1;
    }
    const std::uint32_t declared = readBigEndian32(buffer + 12);
    const std::size_t payload = length - kEgzHeaderLength;
    // Tested before the allocation, so a small file cannot claim a huge size: a 10-byte payload
    // may declare at most 10320 bytes.
    if (declared == 0 || declared > kMaxInflatedLength || declared > payload * kMaxDeflateRatio) {
        return -1;
    }
    auto* unpacked = static_cast<unsigned char*>(std::malloc(declared));
    if (unpacked == nullptr) {
        return -1;
    }
    // Goes in as the buffer's capacity and comes back as the bytes written. A stream longer than
    // declared fails; a shorter one succeeds with its real length.
    uLongf produced = declared;
    const int status = uncompress(unpacked, &produced, buffer + kEgzHeaderLength,
                                  static_cast<uLong>(payload));
    if (status != Z_OK) {
        std::free(unpacked);
        return -1;
    }
    *out = unpacked;
    return static_cast<std::int64_t>(produced);
}

}  // namespace engine
