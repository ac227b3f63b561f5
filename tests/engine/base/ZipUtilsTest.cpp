/*
 * Checks the unpacking functions of ZipUtils against streams that the tests pack themselves with
 * zlib. Helpers build compressible data, compress it and wrap it in an EGZ header whose fields can
 * be made to lie. On success the function hands over a buffer that the caller frees with
 * std::free; on failure inflateMemory returns 0, inflateEGZBuffer returns -1, and the out pointer
 * is null.
 */
#include "engine/base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// windowBits 15 makes a zlib stream, 31 a gzip stream.
Bytes deflateBytes(const Bytes& data, int windowBits)
{
    // Zero-initialised because zlib reads the allocator fields, and null there selects its default
    // allocator.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the whole result, which the single Z_FINISH call below needs in
    // order to reach Z_STREAM_END.
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Makes repeatable data: the seed is fixed, so equal sizes give equal bytes. The unsigned
// arithmetic wraps by definition, and the values run from 0 to 6.
Bytes pattern(std::size_t size)
{
    Bytes data(size);
    std::uint32_t state = 12345;
    for (auto& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>((state >> 24) % 7);  // compressible but not trivial
    }
    return data;
}

// Builds a 16-byte header followed by the payload: signature, compression, version, four zero
// bytes and the length, with numbers in big-endian order. A length of 5000 is stored as 00 00 13
// 88. The length is written as given and need not match the payload.
Bytes egz(const char* signature, unsigned compression, unsigned version, std::uint32_t length,
          const Bytes& payload)
{
    // Takes exactly four characters, so the signature must have at least that many; its terminator
    // is left out.
    Bytes out(signature, signature + 4);
    out.insert(out.end(), {static_cast<unsigned char>(compression >> 8),
                           static_cast<unsigned char>(compression), static_cast<unsigned char>(version >> 8),
                           static_cast<unsigned char>(version), 0, 0, 0, 0,
                           static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                           static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)});
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(ZipUtilsTest, RecognisesSignatures)
{
    const unsigned char gzip[] = {0x1F, 0x8B};
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gzip, 1));
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzip, 2));

    const Bytes plain = egz("EGZ!", 0, 0, 1, {});
    // The enciphered form is recognised as EGZ here, although inflateEGZBuffer refuses to unpack
    // it.
    const Bytes enciphered = egz("EGZp", 0, 0, 1, {});
    EXPECT_TRUE(ZipUtils::isEGZBuffer(plain.data(), plain.size()));
    EXPECT_TRUE(ZipUtils::isEGZBuffer(enciphered.data(), enciphered.size()));
    // One byte less than the 16-byte header, so the signature alone is not enough.
    EXPECT_FALSE(ZipUtils::isEGZBuffer(plain.data(), 15));
}

TEST(ZipUtilsTest, GzipAndZlibFormsInflateToTheSameExactBytes)
{
    // Over 256 KiB, so the output buffer has to grow twice.
    const Bytes data = pattern(700 * 1024 + 3);
    // The same call must handle both wrappers; the caller does not say which one it passes.
    for (int windowBits : {15, 31}) {
        SCOPED_TRACE(windowBits);
        const Bytes packed = deflateBytes(data, windowBits);
        unsigned char* out = nullptr;
        const std::size_t length = ZipUtils::inflateMemory(packed.data(), packed.size(), &out);
        // Stops the test on a wrong length, since the comparison below would otherwise read past
        // one of the buffers.
        ASSERT_EQ(length, data.size());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::memcmp(out, data.data(), length), 0);
        std::free(out);
    }
}

TEST(ZipUtilsTest, BadStreamsFailWithNoBuffer)
{
    const Bytes packed = deflateBytes(pattern(300 * 1024), 31);
    // The first half of the stream is valid, so the failure appears only after some output has
    // been produced, and that partial output must not be handed out.
    const Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
    const Bytes garbage = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b', 0, 1, 2, 3};
    // A stored block that claims 64 KiB and stops after its header.
    const Bytes cutStoredBlock = {0x78, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    for (const Bytes* input : {&truncated, &garbage, &cutStoredBlock}) {
        // Starts as a non-null marker that is never dereferenced, so the null check proves that
        // the function itself cleared the pointer.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemory(input->data(), input->size(), &out), 0u);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZipUtilsTest, OutputIsCapped)
{
    // 300 MiB of zeros packs into well under a megabyte; unpacking it must stop at the cap.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 1), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes packed(8 << 20);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    for (int i = 0; i < 300; ++i) {
        // Each round feeds the same 1 MiB block again, while the output position carries on from
        // the previous round. Only the last round finishes the stream.
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        ASSERT_EQ(deflate(&stream, i == 299 ? Z_FINISH : Z_NO_FLUSH), i == 299 ? Z_STREAM_END : Z_OK);
    }
    packed.resize(stream.total_out);
    deflateEnd(&stream);

    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), packed.size(), &out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtilsTest, EgzUnpacksAndReturnsTheRealLength)
{
    const Bytes data = pattern(5000);
    const Bytes packed = deflateBytes(data, 15);
    struct Case {
        const char* name;
        Bytes buffer;
        std::int64_t expected;
    };
    // The header length is an upper limit, not the answer: 6000 still returns the real 5000, while
    // 4000 is too small and fails. Versions 0 and 2 pass and 3 does not. Deflate expands roughly
    // 1000 to 1 at best, so this payload cannot reach 100 MiB.
    const Case cases[] = {
        {"plain", egz("EGZ!", 0, 2, 5000, packed), 5000},
        {"header longer than the payload", egz("EGZ!", 0, 0, 6000, packed), 5000},
        {"header shorter than the payload", egz("EGZ!", 0, 0, 4000, packed), -1},
        {"version 3", egz("EGZ!", 0, 3, 5000, packed), -1},
        {"compression type 1", egz("EGZ!", 1, 0, 5000, packed), -1},
        {"enciphered", egz("EGZp", 0, 0, 5000, packed), -1},
        {"unknown signature", egz("EGZx", 0, 0, 5000, packed), -1},
        {"length beyond the cap", egz("EGZ!", 0, 0, 0xFFFFFFFF, packed), -1},
        {"length no payload this small can fill", egz("EGZ!", 0, 0, 100u << 20, packed), -1},
        {"zero length", egz("EGZ!", 0, 0, 0, packed), -1},
        {"garbage payload", egz("EGZ!", 0, 0, 5000, Bytes(40, 0xAB)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const std::int64_t length = ZipUtils::inflateEGZBuffer(c.buffer.data(), c.buffer.size(), &out);
        EXPECT_EQ(length, c.expected);
        // Failing rows end here, as there is no buffer to compare or free.
        if (c.expected < 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
        std::free(out);
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateEGZBuffer(packed.data(), 15, &out), -1);
}

}  // namespace
}  // namespace engine
