/*
 * Backs the content tests with a fake GPU and hand-made image files. The fixture installs a
 * recording device before each test, so textures created through it keep a copy of their uploads
 * for the test to inspect. The encoders run real codec libraries over raw pixels, while the
 * container builders write header fields at fixed offsets and append a predictable payload. Those
 * builders share the little-endian writers at the end.
 */
#include "tests/engine/content/ContentTestSupport.h"

#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include "engine/content/Texture2D.h"
#include "engine/renderer/backend/TypeUtils.h"

namespace engine::test {

void RecordingTexture::updateData(uint8_t* data, std::size_t w, std::size_t h, std::size_t level)
{
    // The size comes from the texture's current format, so that must be set before the upload.
    // Multiplying before dividing keeps formats under 8 bits per element right: 4 x 4 at 4 bits
    // gives 8 bytes.
    const std::size_t bytes = w * h * backend::getBitsPerElement(getTextureFormat()) / 8;
    uploads.push_back({std::vector<uint8_t>(data, data + bytes), w, h, level, false});
}

void ContentTest::SetUp()
{
    RecordingDevice* device = makeDevice();
    deviceInfo = new TestDeviceInfo();
    device->setDeviceInfo(deviceInfo);
    backend::Device::setInstance(device);
    // Must follow the assignment of deviceInfo, which it writes through.
    support({});
}

void ContentTest::TearDown()
{
    Configuration::destroyInstance();
    backend::Device::destroyInstance();
}

void ContentTest::support(std::initializer_list<backend::DeviceInfo::FeatureType> features,
                          int maxTextureSize)
{
    // Clearing first makes each call replace the earlier feature set instead of adding to it.
    deviceInfo->supported = 0;
    for (auto feature : features) {
        deviceInfo->supported |= 1u << static_cast<int>(feature);
    }
    deviceInfo->setMaxTextureSize(maxTextureSize);
    Configuration::getInstance()->gatherDeviceInfo();
}

RecordingTexture* ContentTest::recorded(Texture2D* texture)
{
    // The cast is unchecked, so the texture's backend must have come from a RecordingDevice.
    return static_cast<RecordingTexture*>(texture->getBackendTexture());
}

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the output vector given to png_set_write_fn. libpng writes a file in many
    // pieces, so each is appended.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

int pngChannels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Grey and palette images both store one sample per pixel.
    default: return 1;
    }
}

}  // namespace

Bytes encodePng(int width, int height, int colorType, int bitDepth, const Bytes& pixels,
                const Bytes& palette, const Bytes& transparency)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failed encode gives an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, reinterpret_cast<const png_color*>(palette.data()),
                     int(palette.size() / 3));
    }
    if (!transparency.empty()) {
        // With no colour passed, the bytes serve as alphas for successive palette entries.
        png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // Rows are padded to whole bytes: 5 grey pixels at 2 bits are 10 bits, and (10 + 7) / 8 gives
    // 2 bytes.
    const std::size_t rowBytes = (std::size_t(width) * pngChannels(colorType) * bitDepth + 7) / 8;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it is set earlier; they also reset the quality, so
    // that is set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied only after finishing, which flushes the last data and settles buffer and size. The
    // buffer is malloc memory that destroying the compressor does not free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encodeWebp(int width, int height, bool alpha, const Bytes& pixels)
{
    uint8_t* output = nullptr;
    // Lossless, yet libwebp may still alter the colour of fully transparent pixels.
    const std::size_t size =
        alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes gzipWrap(const Bytes& bytes)
{
    z_stream stream{};
    // 31 is the largest window, 15, plus 16, which asks zlib for a gzip wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound needs the initialised stream. Room for the whole output lets one Z_FINISH call
    // complete.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes pvr2(uint32_t code, uint32_t width, uint32_t height, uint32_t declaredLength,
           std::size_t payload)
{
    Bytes bytes(52, 0);
    putLE32(bytes, 4, height);
    putLE32(bytes, 8, width);
    putLE32(bytes, 16, code);
    // Written as given, independent of payload, so a test can declare a length that disagrees with
    // the data.
    putLE32(bytes, 20, declaredLength);
    std::memcpy(bytes.data() + 44, "PVR!", 4);
    for (std::size_t i = 0; i < payload; ++i) {
        bytes.push_back(uint8_t(i));
    }
    return bytes;
}

Bytes dds(const char* code, uint32_t width, uint32_t height, uint32_t levels, std::size_t payload)
{
    Bytes bytes(128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putLE32(bytes, 12, height);
    putLE32(bytes, 16, width);
    putLE32(bytes, 28, levels);
    std::memcpy(bytes.data() + 84, code, 4);
    // Fills only the added bytes; the header keeps its values.
    bytes.resize(128 + payload, 0x11);
    return bytes;
}

Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t levels,
          uint32_t keyValueLength, std::size_t payload)
{
    Bytes bytes(64, 0);
    const unsigned char id[] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB};
    std::memcpy(bytes.data(), id, sizeof(id));
    putLE32(bytes, 28, internalFormat);
    putLE32(bytes, 36, width);
    putLE32(bytes, 40, height);
    putLE32(bytes, 56, levels);
    putLE32(bytes, 60, keyValueLength);
    bytes.resize(64 + keyValueLength + 4 + payload, 0);
    // With 8 bytes of key/value data the payload starts at 64 + 8 + 4 = 76, so its first byte is
    // 76. The bytes between header and payload stay zero.
    for (std::size_t i = 64 + keyValueLength + 4; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i);
    }
    return bytes;
}

void putLE32(Bytes& bytes, std::size_t offset, uint32_t value)
{
    // Grows the buffer when the field would pass its end, and never shrinks it.
    if (bytes.size() < offset + 4) {
        bytes.resize(offset + 4);
    }
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
        bytes[offset + i] = uint8_t(value >> (8 * i));
    }
}

void putLE64(Bytes& bytes, std::size_t offset, uint64_t value)
{
    putLE32(bytes, offset, uint32_t(value));
    putLE32(bytes, offset + 4, uint32_t(value >> 32));
}

}  // namespace engine::test
