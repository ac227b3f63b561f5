/*
 * Turns the bytes of a picture file into pixels, or into blocks the GPU reads itself, together
 * with a size, a pixel format and sometimes a table of mip levels. Input is unwrapped if it is
 * compressed as a whole, then detectFormat picks a reader by the marks in the header, and TGA is
 * tried when no mark matches. Block formats the device lacks are decoded in software. The pixels
 * end up in _data, whose block length must travel with the pointer. When _unpacked is set, the
 * levels are heap blocks of their own and _data shares the first; otherwise they point inside
 * _data.
 */
#include "engine/content/Image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "engine/base/ATITCDecoder.h"
#include "engine/base/Data.h"
#include "engine/base/ETC1Decoder.h"
#include "engine/base/PVRTCDecoder.h"
#include "engine/base/S3TCDecoder.h"
#include "engine/base/TGALoader.h"
#include "engine/base/Utils.h"
#include "engine/base/ZipUtils.h"
#include "engine/base/Configuration.h"
#include "engine/content/PictureShrinker.h"
#include "engine/content/PixelConversion.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/PixelPages.h"

namespace engine {

using backend::PixelFormat;

namespace {

// Used for version 2 PVR files only; version 3 files carry their own flag. It is read while a file
// is decoded, so a change does not reach images already loaded.
bool s_pvrImagesHavePremultipliedAlpha = false;

constexpr int64_t kPvrHeaderLength = 52;
constexpr int64_t kDdsHeaderLength = 128;
constexpr int64_t kKtxHeaderLength = 64;
constexpr uint32_t kPvrV3Version = 0x03525650;

// Builds the value byte by byte, so neither the alignment of p nor the byte order of the machine
// matters. The bytes 50 56 52 03 give 0x03525650, which is kPvrV3Version. The caller must have
// checked that four bytes are there.
uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t readLE64(const unsigned char* p)
{
    return uint64_t(readLE32(p)) | (uint64_t(readLE32(p + 4)) << 32);
}

// Tested on the unsigned header value before it is cast to int, so 0xFFFFFFFF is refused here
// instead of becoming a negative side.
bool sideOk(uint32_t side) { return side > 0 && side <= Image::kMaxSide; }

// Rows x row length x bytes, within the decoded-size limit; each factor must be non-zero.
bool decodedSizeOk(uint64_t a, uint64_t b, uint64_t c)
{
    const uint64_t limit = uint64_t(Image::kMaxDecodedBytes);
    // a and b are bounded before they are multiplied, and the limit is divided by c so that c
    // never enters a product. With a limit of 100 and c = 4, 5 x 5 passes (25 <= 25) and 5 x 6
    // does not.
    return a > 0 && b > 0 && c > 0 && a <= limit && b <= limit && a * b <= limit / c;
}

Configuration* config() { return Configuration::getInstance(); }

// ---- container tables --------------------------------------------------------------------

struct PvrV2Format {
    uint32_t code;
    PixelFormat format;
};

constexpr PvrV2Format kPvrV2Formats[] = {
    {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
    {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
    {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
    {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
};

struct PvrV3Format {
    uint64_t code;
    PixelFormat format;
};

constexpr PvrV3Format kPvrV3Formats[] = {
    {0, PixelFormat::PVRTC2},
    {1, PixelFormat::PVRTC2A},
    {2, PixelFormat::PVRTC4},
    {3, PixelFormat::PVRTC4A},
    {6, PixelFormat::ETC},
    {0x0808080861726762ULL, PixelFormat::BGRA8888},
    {0x0808080861626772ULL, PixelFormat::RGBA8888},
    {0x0404040461626772ULL, PixelFormat::RGBA4444},
    {0x0105050561626772ULL, PixelFormat::RGB5A1},
    {0x0005060500626772ULL, PixelFormat::RGB565},
    {0x0008080800626772ULL, PixelFormat::RGB888},
    {0x0000000800000061ULL, PixelFormat::A8},
    {0x000000080000006CULL, PixelFormat::I8},
    {0x000008080000616CULL, PixelFormat::AI88},
};

// NONE stands for a code missing from the table. Both PVR readers refuse the file on it before
// they look up any bit count.
PixelFormat pvrV2Format(uint32_t code)
{
    for (const PvrV2Format& entry : kPvrV2Formats) {
        if (entry.code == code) {
            return entry.format;
        }
    }
    return PixelFormat::NONE;
}

PixelFormat pvrV3Format(uint64_t code)
{
    for (const PvrV3Format& entry : kPvrV3Formats) {
        if (entry.code == code) {
            return entry.format;
        }
    }
    return PixelFormat::NONE;
}

bool isPvrtc(PixelFormat f)
{
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A || f == PixelFormat::PVRTC4 ||
           f == PixelFormat::PVRTC4A;
}

bool isPvrtc2(PixelFormat f) { return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A; }

// What the GPU will receive for a format found in a PVR file.
PixelFormat deviceFormatOf(PixelFormat f)
{
    if (isPvrtc(f) && !config()->supportsPVRTC()) {
        return PixelFormat::RGBA8888;
    }
    if (f == PixelFormat::ETC && !config()->supportsETC1()) {
        return PixelFormat::RGB888;
    }
    return f;
}

// Null when the map has no entry. readPvrLevels uses the result without a test, so its callers
// must have asked for the same device format first.
const Texture2D::PixelFormatInfo* formatInfo(PixelFormat f)
{
    const auto& map = Texture2D::getPixelFormatInfoMap();
    auto found = map.find(f);
    return found == map.end() ? nullptr : &found->second;
}

// Bytes of one PVR level: blocks across and down are at least two, as the GPU formats need.
int64_t pvrLevelSize(PixelFormat fileFormat, uint32_t w, uint32_t h, int bpp)
{
    // bpp has to be that of the format in the file, not of the decoded pixels. A 16 x 16 level at
    // 4 bits is 4 x 4 blocks of 16 * 4 / 8 = 8 bytes, 128 in all; a 4 x 4 level is raised from 1 x
    // 1 to 2 x 2 blocks and takes 32. Uncompressed formats count each pixel as a block, so they
    // get the minimum of two as well.
    uint64_t blockPixels = 1;
    uint64_t across = w;
    uint64_t down = h;
    if (isPvrtc2(fileFormat)) {
        blockPixels = 32;
        across = w / 8;
        down = h / 4;
    } else if (isPvrtc(fileFormat) || fileFormat == PixelFormat::ETC) {
        blockPixels = 16;
        across = w / 4;
        down = h / 4;
    }
    across = across < 2 ? 2 : across;
    down = down < 2 ? 2 : down;
    return int64_t(across * down * (blockPixels * uint64_t(bpp) / 8));
}

std::size_t etc1DataLength(uint32_t w, uint32_t h)
{
    // Partly covered blocks count in full: 5 x 5 pixels need 2 x 2 blocks of 8 bytes, 32 in all.
    return std::size_t((w + 3) / 4) * ((h + 3) / 4) * 8;
}

// ---- libpng --------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    std::size_t length;
    std::size_t offset;
};

void pngReaderCallback(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset grows only by counts that passed this test, so it stays within length and the
    // subtraction cannot wrap. png_error does not return; it reaches pngError, which jumps back
    // into readPng.
    if (count > source->length - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// Errors end the decode through the jump set in readPng; the result says enough, so libpng's
// own printing is left out.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Kept in memory the error jump cannot roll back, so whatever was allocated before an error
// is still known afterwards.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    unsigned char* pixels = nullptr;
    int64_t length = 0;
    std::size_t blockLength = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelFormat format = PixelFormat::NONE;
};

// Asks libpng to deliver 8 bits per channel without a palette. The transforms are only registered
// here; png_read_update_info applies them to the info struct, so the colour type and row length
// readPng asks for afterwards describe the output. A 4-bit palette picture with a tRNS chunk, for
// example, reports RGB with alpha and four bytes per pixel.
void requestPngTransforms(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        // The expansion already gives one byte per pixel, so the local depth is raised to keep the
        // packing request below from being made too.
        bitDepth = 8;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    } else if (bitDepth < 8) {
        png_set_packing(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

PixelFormat pngPixelFormat(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return PixelFormat::I8;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return PixelFormat::AI88;
    case PNG_COLOR_TYPE_RGB: return PixelFormat::RGB888;
    case PNG_COLOR_TYPE_RGB_ALPHA: return PixelFormat::RGBA8888;
    default: return PixelFormat::NONE;
    }
}

// No object with a destructor may live in this frame: libpng errors leave it by longjmp.
bool readPng(PngJob& job)
{
    // An error in any libpng call below comes back here with a non-zero value. What was allocated
    // by then is in job, and initWithPngData frees it.
    if (setjmp(png_jmpbuf(job.png))) {
        return false;
    }
    png_read_info(job.png, job.info);
    job.width = png_get_image_width(job.png, job.info);
    job.height = png_get_image_height(job.png, job.info);
    requestPngTransforms(job.png, job.info);
    job.format = pngPixelFormat(png_get_color_type(job.png, job.info));
    const std::size_t rowBytes = png_get_rowbytes(job.png, job.info);
    // Sizes are checked before anything is allocated from them. The row length already includes
    // the channels, so the third factor is 1.
    if (job.format == PixelFormat::NONE || !sideOk(job.width) || !sideOk(job.height) ||
        !decodedSizeOk(rowBytes, job.height, 1)) {
        return false;
    }
    job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * job.height));
    job.length = int64_t(rowBytes) * job.height;
    job.pixels = PixelPages::allocate(std::size_t(job.length), job.blockLength);
    if (job.rows == nullptr || job.pixels == nullptr) {
        return false;
    }
    for (uint32_t r = 0; r < job.height; ++r) {
        // png_read_image takes one pointer per row and may visit the rows several times for an
        // interlaced picture, so the whole table is needed up front.
        job.rows[r] = job.pixels + std::size_t(r) * rowBytes;
    }
    png_read_image(job.png, job.rows);
    // Reads on to the end chunk, so a file cut off after its pixel data fails as well.
    png_read_end(job.png, nullptr);
    return true;
}

// ---- libjpeg -------------------------------------------------------------------------------

struct JpegErrorManager {
    // Must stay the first member: libjpeg only knows the address of pub, and jpegErrorExit casts
    // that address back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // libjpeg requires that its error exit does not return, so control goes back to the setjmp in
    // readJpeg.
    longjmp(manager->jump, 1);
}

// Corrupt-data warnings are not worth a line each; the result tells the caller enough.
void jpegOutputMessage(j_common_ptr) {}

// Lives outside readJpeg's frame so that its contents are still defined after the error jump, and
// initWithJpgData can release whatever was reached.
struct JpegJob {
    jpeg_decompress_struct info;
    JpegErrorManager error;
    unsigned char* pixels = nullptr;
    int64_t length = 0;
    std::size_t blockLength = 0;
    PixelFormat format = PixelFormat::NONE;
};

// As with libpng, the error exit leaves this frame by longjmp.
bool readJpeg(JpegJob& job, const unsigned char* data, unsigned long length)
{
    if (setjmp(job.error.jump)) {
        return false;
    }
    jpeg_create_decompress(&job.info);
    jpeg_mem_src(&job.info, const_cast<unsigned char*>(data), length);
    jpeg_read_header(&job.info, TRUE);
    // Grey pictures stay at one byte per pixel and everything else is requested as RGB. A colour
    // space libjpeg cannot convert to RGB ends in the error exit.
    if (job.info.jpeg_color_space == JCS_GRAYSCALE) {
        job.format = PixelFormat::I8;
        job.info.out_color_space = JCS_GRAYSCALE;
    } else {
        job.format = PixelFormat::RGB888;
        job.info.out_color_space = JCS_RGB;
    }
    const uint64_t components = job.format == PixelFormat::I8 ? 1 : 3;
    // The header's size is checked before jpeg_start_decompress, which allocates working memory
    // for it. The output size is only settled after that call, which is why the limit is tested
    // again below with the real row length.
    if (!sideOk(job.info.image_width) || !sideOk(job.info.image_height) ||
        !decodedSizeOk(job.info.image_width, job.info.image_height, components)) {
        return false;
    }
    jpeg_start_decompress(&job.info);
    const std::size_t rowBytes = std::size_t(job.info.output_width) * job.info.output_components;
    if (!decodedSizeOk(rowBytes, job.info.output_height, 1)) {
        return false;
    }
    job.length = int64_t(rowBytes) * job.info.output_height;
    job.pixels = PixelPages::allocate(std::size_t(job.length), job.blockLength);
    if (job.pixels == nullptr) {
        return false;
    }
    while (job.info.output_scanline < job.info.output_height) {
        // libjpeg advances output_scanline itself, so the row address is computed afresh for each
        // call.
        JSAMPROW row = job.pixels + std::size_t(job.info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&job.info, &row, 1);
    }
    return true;
}

// ---- level walks of DDS and KTX -----------------------------------------------------------

struct BlockLevel {
    uint32_t width;
    uint32_t height;
    int64_t encodedOffset;
    int64_t encodedSize;
};

// Levels whose encoded bytes are all present, at most the table's size.
int walkBlockLevels(uint32_t width, uint32_t height, int levelCount, int blockBytes, int gap,
                    int64_t available, BlockLevel (&levels)[Image::kMaxMipmaps])
{
    // Fills the table with offsets into the encoded data; the caller clamps levelCount to the
    // table's size. An 8 x 8 picture with 8-byte blocks gives sizes 32, 8, 8 and 8 at offsets 0,
    // 32, 40 and 48; with a gap of 4 the offsets are 0, 36, 48 and 60.
    int reached = 0;
    int64_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (int i = 0; i < levelCount && (w != 0 || h != 0); ++i) {
        // A side that has been halved to 0 counts as 1 while the other is still larger: 8 x 2 goes
        // on as 4 x 1, 2 x 1 and 1 x 1, and the loop ends once both are 0.
        const uint32_t levelW = w > 0 ? w : 1;
        const uint32_t levelH = h > 0 ? h : 1;
        const int64_t size = int64_t((levelW + 3) / 4) * ((levelH + 3) / 4) * blockBytes;
        if (offset > available || size > available - offset) {
            break;
        }
        levels[reached++] = {levelW, levelH, offset, size};
        offset += size + gap;
        w >>= 1;
        h >>= 1;
    }
    return reached;
}

// The ATC decoder writes its colours' top field (red) into byte 2, as BGRA; the image
// promises RGBA8888 like every other software-decoded level.
bool atcLevelToRgba(unsigned char* pixels, const BlockLevel& level)
{
    const std::size_t length = std::size_t(level.width) * level.height * 4;
    unsigned char* converted = nullptr;
    std::size_t convertedLength = 0;
    if (convertPixelData(pixels, length, PixelFormat::BGRA8888, PixelFormat::RGBA8888, &converted,
                         &convertedLength) != PixelFormat::RGBA8888) {
        return false;
    }
    // Both formats use four bytes per pixel, so the result fits back into the level's own place
    // and the offsets of the levels after it stay right.
    std::memcpy(pixels, converted, convertedLength);
    std::free(converted);
    return true;
}

// A count of 0 is read as one level. The comparison is made unsigned, before the cast, so a huge
// count gives the table's size and not a negative number.
int clampLevelCount(uint32_t count)
{
    if (count == 0) {
        return 1;
    }
    return count > uint32_t(Image::kMaxMipmaps) ? Image::kMaxMipmaps : int(count);
}

}  // namespace

// ---- Image ---------------------------------------------------------------------------------

Image::Image() = default;

Image::~Image() { clearPixels(); }

void Image::clearPixels()
{
    // Decided before the loop frees the levels. After a completed software decode _data is the
    // first level and goes with it; after a decode that failed midway _data still holds the copied
    // payload and needs its own release.
    const bool dataIsFirstLevel = _unpacked && _numberOfMipmaps > 0 && _data == _mipmaps[0].address;
    // Only unpacked levels own their memory. In the other case the addresses point into _data and
    // must not be freed one by one.
    if (_unpacked) {
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            std::free(_mipmaps[i].address);
        }
    }
    if (!dataIsFirstLevel) {
        releaseData();
    }
    _data = nullptr;
    _dataBlockLength = 0;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _sourceWidth = 0;
    _sourceHeight = 0;
    _unpacked = false;
    _pixelFormat = PixelFormat::NONE;
    for (MipmapInfo& level : _mipmaps) {
        level = MipmapInfo{};
    }
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied)
{
    s_pvrImagesHavePremultipliedAlpha = premultiplied;
}

bool Image::isCompressed() const
{
    const Texture2D::PixelFormatInfo* info = formatInfo(_pixelFormat);
    return info != nullptr && info->compressed;
}

bool Image::initWithImageFile(const std::string& path)
{
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    return initWithFullPath(_filePath);
}

bool Image::initWithFullPath(const std::string& fullPath)
{
    // May be an assignment to itself, since initWithImageFile passes _filePath in by reference;
    // std::string allows that.
    _filePath = fullPath;
    Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (data.isEmpty()) {
        return false;
    }
    if (!initWithImageData(data.getBytes(), data.getSize())) {
        printLog("Image: \"%s\" is not an image this engine can read", fullPath.c_str());
        return false;
    }
    return true;
}

// Peels off at most one layer of compression and hands the rest to decodeUnwrapped. The readers
// copy or decode what they need, so the unwrapped buffer can be freed as soon as they return.
bool Image::initWithImageData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    unsigned char* unwrapped = nullptr;
    int64_t unwrappedLength = length;
    if (ZipUtils::isEGZBuffer(data, std::size_t(length))) {
        unwrappedLength = ZipUtils::inflateEGZBuffer(data, std::size_t(length), &unwrapped);
    } else if (ZipUtils::isGZipBuffer(data, std::size_t(length))) {
        unwrappedLength = int64_t(ZipUtils::inflateMemory(data, std::size_t(length), &unwrapped));
    } else {
        return decodeUnwrapped(data, length);
    }
    bool ok = false;
    // A failed inflate shows as a missing buffer or a length that is not positive; either way the
    // free below still runs.
    if (unwrapped != nullptr && unwrappedLength > 0) {
        ok = decodeUnwrapped(unwrapped, unwrappedLength);
    }
    std::free(unwrapped);
    return ok;
}

bool Image::decodeUnwrapped(const unsigned char* data, int64_t length)
{
    _fileType = detectFormat(data, length);
    switch (_fileType) {
    case Format::PNG: return initWithPngData(data, length);
    case Format::JPG: return initWithJpgData(data, length);
    case Format::WEBP: return initWithWebpData(data, length);
    case Format::PVR:
        if (initWithPVRv2Data(data, length)) {
            return true;
        }
        // A header can carry both versions' marks; the second reading starts from nothing.
        clearPixels();
        return initWithPVRv3Data(data, length);
    case Format::ETC: return initWithETCData(data, length);
    case Format::S3TC: return initWithS3TCData(data, length);
    case Format::ATITC: return initWithATITCData(data, length);
    default: break;
    }
    // Reached when no mark was recognised. initWithTGAData takes the pixels out of the struct, so
    // the image keeps them when the struct is destroyed.
    ImageTGA* tga = tgaLoadBuffer(data, std::size_t(length));
    if (tga == nullptr) {
        return false;
    }
    const bool ok = tga->status == TgaOk && initWithTGAData(tga);
    tgaDestroy(tga);
    return ok;
}

// Each length test stands before the bytes it covers are read; the WebP marks, for instance, end
// at byte 11 and need 13 bytes. The order decides for data that carries more than one mark.
// UNKNOWN is not yet a failure, because decodeUnwrapped then tries TGA.
Image::Format Image::detectFormat(const unsigned char* data, int64_t length)
{
    static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || length <= 0) {
        return Format::UNKNOWN;
    }
    if (length >= 9 && std::memcmp(data, kPng, sizeof(kPng)) == 0) {
        return Format::PNG;
    }
    if (length >= 5 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (length >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (length >= kPvrHeaderLength &&
        (std::memcmp(data + 44, "PVR!", 4) == 0 || readLE32(data) == kPvrV3Version)) {
        return Format::PVR;
    }
    if (length >= int64_t(kPkmHeaderLength) && isValidPkmHeader(data)) {
        return Format::ETC;
    }
    if (length >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    if (length >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

void Image::releaseData()
{
    // The block length must be the one that came with this pointer, with 0 for a plain heap block.
    // _dataLen is left alone, so callers that store nothing new reset it themselves.
    PixelPages::release(_data, _dataBlockLength);
    _data = nullptr;
    _dataBlockLength = 0;
}

// Takes ownership of pixels. The old block is released first, so pixels must not be the block
// already held.
void Image::adoptData(unsigned char* pixels, int64_t length, std::size_t blockLength)
{
    releaseData();
    _data = pixels;
    _dataLen = length;
    _dataBlockLength = blockLength;
}

// The previous pixels are gone whether or not the allocation succeeds; on failure _data is null
// and _dataLen is 0.
bool Image::allocateData(int64_t length)
{
    std::size_t blockLength = 0;
    unsigned char* pixels = PixelPages::allocate(std::size_t(length > 0 ? length : 0), blockLength);
    adoptData(pixels, pixels != nullptr ? length : 0, blockLength);
    return pixels != nullptr;
}

bool Image::copyPayload(const unsigned char* from, int64_t length)
{
    // from must not point into _data, because allocateData releases the old block before the copy
    // is made.
    if (length < 0 || length > kMaxDecodedBytes || !allocateData(length)) {
        return false;
    }
    if (length > 0) {
        std::memcpy(_data, from, std::size_t(length));
    }
    return true;
}

bool Image::initWithRawData(const unsigned char* data, int64_t length, int width, int height,
                            int bitsPerComponent, bool premultiplied)
{
    if (data == nullptr || width <= 0 || height <= 0 ||
        !decodedSizeOk(uint32_t(width), uint32_t(height), 4)) {
        return false;
    }
    // Four bytes per pixel, and surplus input is ignored: a 2 x 2 picture copies 16 bytes even
    // when 20 are passed.
    const int64_t needed = int64_t(width) * height * 4;
    // Copying more than the caller handed in would read past its buffer.
    if (length < needed || !allocateData(needed)) {
        return false;
    }
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = premultiplied;
    _pixelFormat = PixelFormat::RGBA8888;
    std::memcpy(_data, data, std::size_t(needed));
    return true;
}

// Counts only formats whose last byte is the alpha, which premultiplyAlpha relies on. 0 means
// there is no such byte to work with.
int Image::alphaPixelBytes() const
{
    switch (_pixelFormat) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::AI88: return 2;
    default: return 0;
    }
}

void Image::premultiplyAlpha()
{
    // Grey with alpha gets the same rounding as each colour channel, so a white picture with
    // alpha gives the texels of its RGBA form.
    const int bytesPerPixel = alphaPixelBytes();
    const int64_t pixels = int64_t(_width) * _height;
    // Skips formats without an alpha byte and buffers shorter than the size claims. The flag is
    // still set at the end in those cases.
    if (bytesPerPixel > 0 && _data != nullptr && pixels * bytesPerPixel <= _dataLen) {
        for (int64_t i = 0; i < pixels; ++i) {
            unsigned char* p = _data + i * bytesPerPixel;
            // Adding 1 lets a shift stand in for a division by 255 and keeps both ends exact:
            // alpha 255 leaves a colour as it is and alpha 0 gives 0. A colour of 200 with alpha
            // 128 becomes 200 * 129 >> 8 = 100. A second call would darken the colours again, as
            // the flag is not consulted.
            const unsigned alpha = p[bytesPerPixel - 1] + 1u;
            for (int c = 0; c < bytesPerPixel - 1; ++c)
                p[c] = static_cast<unsigned char>((p[c] * alpha) >> 8);
        }
    }
    _hasPremultipliedAlpha = true;
}

bool Image::shrink(float factor)
{
    int channels = 0;
    switch (_pixelFormat) {
    case PixelFormat::I8: channels = 1; break;
    case PixelFormat::AI88: channels = 2; break;
    case PixelFormat::RGB888: channels = 3; break;
    case PixelFormat::RGBA8888: channels = 4; break;
    default: return false;
    }
    // The range test is written as a negation so that NaN is refused too. Pictures with several
    // levels are refused because only _data would be scaled.
    if (!(factor > 0.0f && factor < 1.0f) || _data == nullptr || _numberOfMipmaps > 1 ||
        int64_t(_width) * _height * channels > _dataLen) {
        return false;
    }
    // Rounded up, so a side never reaches 0: 5 at factor 0.5 becomes 3. When neither side changes,
    // as with 1 x 1, the result is false and the picture stays as it was.
    const int width = std::max(1, int(std::ceil(double(_width) * factor)));
    const int height = std::max(1, int(std::ceil(double(_height) * factor)));
    if (width == _width && height == _height) {
        return false;
    }
    const std::size_t length = std::size_t(width) * std::size_t(height) * std::size_t(channels);
    std::size_t blockLength = 0;
    unsigned char* smaller = PixelPages::allocate(length, blockLength);
    if (smaller == nullptr) {
        return false;
    }
    // The old pixels are the input here, so the result needs a buffer of its own and adoptData may
    // release the old one only afterwards.
    PictureShrinker::shrink(_data, _width, _height, channels, smaller, width, height);
    _sourceWidth = getSourceWidth();
    _sourceHeight = getSourceHeight();
    adoptData(smaller, int64_t(length), blockLength);
    _width = width;
    _height = height;
    return true;
}

// ---- PNG, JPEG, WebP, TGA ------------------------------------------------------------------

bool Image::initWithPngData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (job.png == nullptr) {
        return false;
    }
    job.info = png_create_info_struct(job.png);
    PngSource source{data, std::size_t(length), 0};
    bool ok = false;
    // Without an info struct nothing is read, and the cleanup below still destroys the read
    // struct.
    if (job.info != nullptr) {
        png_set_read_fn(job.png, &source, pngReaderCallback);
        ok = readPng(job);
    }
    std::free(job.rows);
    png_destroy_read_struct(&job.png, job.info != nullptr ? &job.info : nullptr, nullptr);
    if (!ok) {
        PixelPages::release(job.pixels, job.blockLength);
        return false;
    }
    // job keeps its own copies of the size and format, so they are still valid after the libpng
    // structs are destroyed. The row table was scratch and is already freed; only the pixel block
    // passes to the image.
    adoptData(job.pixels, job.length, job.blockLength);
    _width = int(job.width);
    _height = int(job.height);
    _pixelFormat = job.format;
    // Grey with alpha stays as the file has it, straight, with the flag saying so.
    if (_pixelFormat == PixelFormat::RGBA8888) {
        premultiplyAlpha();
    }
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    // The parentheses zero the libjpeg struct before its fields are used, so
    // jpeg_destroy_decompress below can run whether readJpeg succeeded or stopped early.
    auto* job = new JpegJob();
    job->info.err = jpeg_std_error(&job->error.pub);
    job->error.pub.error_exit = jpegErrorExit;
    job->error.pub.output_message = jpegOutputMessage;
    const bool ok = readJpeg(*job, data, static_cast<unsigned long>(length));
    jpeg_destroy_decompress(&job->info);
    if (ok) {
        adoptData(job->pixels, job->length, job->blockLength);
        // Still readable after the destroy call, which frees libjpeg's own memory but not the
        // struct in job.
        _width = int(job->info.output_width);
        _height = int(job->info.output_height);
        _pixelFormat = job->format;
    } else {
        PixelPages::release(job->pixels, job->blockLength);
    }
    delete job;
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, int64_t length)
{
    WebPDecoderConfig webp;
    if (data == nullptr || length <= 0 || !WebPInitDecoderConfig(&webp) ||
        WebPGetFeatures(data, std::size_t(length), &webp.input) != VP8_STATUS_OK) {
        return false;
    }
    const int width = webp.input.width;
    const int height = webp.input.height;
    const bool alpha = webp.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    if (width <= 0 || height <= 0 ||
        !decodedSizeOk(uint32_t(width), uint32_t(height), uint32_t(bytesPerPixel))) {
        return false;
    }
    const int64_t size = int64_t(width) * bytesPerPixel * height;
    if (!allocateData(size)) {
        return false;
    }
    // MODE_rgbA is libwebp's layout with the colours already multiplied by alpha, which is why the
    // premultiplied flag is set to alpha below and premultiplyAlpha is not called.
    webp.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    // libwebp writes straight into _data and does not own it, so WebPFreeDecBuffer leaves the
    // pixels in place. The stride is in bytes: 100 pixels with alpha make 400.
    webp.output.is_external_memory = 1;
    webp.output.u.RGBA.rgba = _data;
    webp.output.u.RGBA.stride = width * bytesPerPixel;
    webp.output.u.RGBA.size = std::size_t(size);
    if (WebPDecode(data, std::size_t(length), &webp) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&webp.output);
        releaseData();
        // releaseData does not touch the length, so it is cleared here to match the missing
        // pixels.
        _dataLen = 0;
        return false;
    }
    WebPFreeDecBuffer(&webp.output);
    _width = width;
    _height = height;
    _pixelFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    return true;
}

bool Image::initWithTGAData(ImageTGA* tga)
{
    if (tga == nullptr || tga->imageData == nullptr) {
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    if (tga->type == 2 || tga->type == 10) {
        switch (tga->pixelDepth) {
        case 32: format = PixelFormat::RGBA8888; break;
        case 24: format = PixelFormat::RGB888; break;
        case 16: format = PixelFormat::RGB5A1; break;
        default: break;
        }
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE || tga->width <= 0 || tga->height <= 0) {
        // The pixels are freed and the pointer cleared together, so the struct is left without a
        // stale address.
        std::free(tga->imageData);
        tga->imageData = nullptr;
        return false;
    }
    const int64_t length = int64_t(tga->width) * tga->height * (tga->pixelDepth / 8);
    if (format == PixelFormat::RGB5A1) {
        // The file's words are A1R5G5B5 (alpha on top); the texture layout wants it at bit 0.
        for (int64_t i = 0; i + 1 < length; i += 2) {
            unsigned char* p = tga->imageData + i;
            const unsigned word = p[0] | (p[1] << 8);
            // Moves the top bit round to bit 0 and shifts the colours up by one. Opaque red,
            // 0xFC00, becomes 0xF801. The bytes are read and written low byte first.
            const unsigned rotated = ((word << 1) | (word >> 15)) & 0xFFFF;
            p[0] = static_cast<unsigned char>(rotated & 0xFF);
            p[1] = static_cast<unsigned char>(rotated >> 8);
        }
    }
    // The loader's pixels come from the heap.
    adoptData(tga->imageData, length, 0);
    tga->imageData = nullptr;
    _width = tga->width;
    _height = tga->height;
    _pixelFormat = format;
    // Set only once the pixels are accepted; until then the type is the UNKNOWN that detectFormat
    // returned.
    _fileType = Format::TGA;
    return true;
}

// ---- PVR -----------------------------------------------------------------------------------

bool Image::addDecodedLevel(unsigned char* pixels, int length)
{
    // From here on clearPixels releases each level with std::free, so pixels must come from
    // malloc. The caller keeps the level count below the table's size.
    _unpacked = true;
    _mipmaps[_numberOfMipmaps].address = pixels;
    _mipmaps[_numberOfMipmaps].len = length;
    ++_numberOfMipmaps;
    return true;
}

void Image::finishUnpacked()
{
    if (_unpacked && _numberOfMipmaps > 0) {
        // Swaps the encoded payload for the first decoded level. This must wait until the walk is
        // over, because the levels are decoded out of the payload that adoptData releases. The
        // block length is 0 since the levels come from malloc.
        adoptData(_mipmaps[0].address, _mipmaps[0].len, 0);
    }
}

// Walks the levels of the payload already copied to _data. A level is taken only when every
// byte it needs is present; the walk stops at the first that is not, or at the table's end.
bool Image::readPvrLevels(PixelFormat fileFormat, int64_t payloadLength, int levelLimit)
{
    const PixelFormat deviceFormat = deviceFormatOf(fileFormat);
    const bool decodePvrtc = isPvrtc(fileFormat) && deviceFormat != fileFormat;
    const bool decodeEtc = fileFormat == PixelFormat::ETC && deviceFormat != fileFormat;
    const bool compressed = isPvrtc(fileFormat) || fileFormat == PixelFormat::ETC;
    int bpp = formatInfo(deviceFormat)->bitsPerPixel;
    // The device format's bit count describes the decoded pixels, but the walk steps through
    // encoded data, so the bits of the file's format replace it.
    if (decodePvrtc) {
        bpp = isPvrtc2(fileFormat) ? 2 : 4;
    } else if (decodeEtc) {
        bpp = 4;
    }
    uint32_t w = uint32_t(_width);
    uint32_t h = uint32_t(_height);
    int64_t offset = 0;
    _numberOfMipmaps = 0;
    while (_numberOfMipmaps < levelLimit && offset < payloadLength) {
        const int64_t remaining = payloadLength - offset;
        const unsigned char* levelData = _data + offset;
        int64_t size = pvrLevelSize(fileFormat, w, h, bpp);
        // Taken before size is cut to what remains, so a short compressed level is noticed.
        // Uncompressed levels need only their own pixels: a last 1 x 1 RGBA8888 level has a
        // computed size of 16, is cut to the 4 bytes left, needs 4 and is accepted.
        const int64_t needed = compressed ? size : int64_t(w) * h * bpp / 8;
        size = size < remaining ? size : remaining;
        if (needed > remaining) {
            break;
        }
        if (decodePvrtc || decodeEtc) {
            const int bytesPerPixel = decodePvrtc ? 4 : 3;
            if (!decodedSizeOk(w, h, uint64_t(bytesPerPixel))) {
                return false;
            }
            const int64_t outLength = int64_t(w) * h * bytesPerPixel;
            auto* out = static_cast<unsigned char*>(std::malloc(std::size_t(outLength)));
            if (out == nullptr) {
                return false;
            }
            const bool decoded =
                decodePvrtc
                    ? decompressPvrtc(levelData, std::size_t(remaining), w, h, out, isPvrtc2(fileFormat))
                    : decodeEtc1Image(levelData, std::size_t(remaining), out, w, h, 3, w * 3) == 0;
            // Recorded before the decoder's result is looked at, so that clearPixels frees the
            // block even when decoding failed.
            addDecodedLevel(out, int(outLength));
            if (!decoded) {
                return false;
            }
        } else {
            _mipmaps[_numberOfMipmaps].address = _data + offset;
            _mipmaps[_numberOfMipmaps].len = int(size);
            ++_numberOfMipmaps;
        }
        offset += size;
        // The sides stop at 1, so they never end the loop; the level limit or the payload does.
        w = w >> 1 > 0 ? w >> 1 : 1;
        h = h >> 1 > 0 ? h >> 1 : 1;
    }
    _pixelFormat = deviceFormat;
    finishUnpacked();
    // A file whose first level is incomplete has nothing to show.
    return _numberOfMipmaps > 0;
}

bool Image::initWithPVRv2Data(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < kPvrHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    _hasPremultipliedAlpha = s_pvrImagesHavePremultipliedAlpha;
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    if (!sideOk(width) || !sideOk(height)) {
        return false;
    }
    // Without support for other sizes both sides must be powers of two; 100 x 128 would be
    // refused.
    if (!config()->supportsNPOT() &&
        (utils::nextPowerOfTwo(int32_t(width)) != int32_t(width) ||
         utils::nextPowerOfTwo(int32_t(height)) != int32_t(height))) {
        return false;
    }
    const PixelFormat fileFormat = pvrV2Format(readLE32(data + 16) & 0xFF);
    if (fileFormat == PixelFormat::NONE || formatInfo(deviceFormatOf(fileFormat)) == nullptr) {
        return false;
    }
    // There is no software path for this layout, so the file is refused when the device cannot
    // take it.
    if (fileFormat == PixelFormat::BGRA8888 && !config()->supportsBGRA8888()) {
        return false;
    }
    _width = int(width);
    _height = int(height);
    const int64_t available = length - kPvrHeaderLength;
    if (!copyPayload(data + kPvrHeaderLength, available)) {
        return false;
    }
    // The header's total may claim more than the file holds; only bytes present are read.
    const int64_t declared = readLE32(data + 20);
    return readPvrLevels(fileFormat, declared < available ? declared : available, kMaxMipmaps);
}

bool Image::initWithPVRv3Data(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < kPvrHeaderLength || readLE32(data) != kPvrV3Version) {
        return false;
    }
    const uint64_t code = readLE64(data + 8);
    const PixelFormat fileFormat = pvrV3Format(code);
    if (fileFormat == PixelFormat::NONE || formatInfo(deviceFormatOf(fileFormat)) == nullptr) {
        return false;
    }
    if (fileFormat == PixelFormat::BGRA8888 && !config()->supportsBGRA8888()) {
        return false;
    }
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const int64_t metadataLength = readLE32(data + 48);
    // The payload starts after the metadata: a 100-byte file with 15 bytes of it has 100 - 52 - 15
    // = 33 left. Metadata longer than the file makes this negative, which the next test catches
    // before the copy.
    const int64_t available = length - kPvrHeaderLength - metadataLength;
    if (!sideOk(width) || !sideOk(height) || available < 0) {
        return false;
    }
    if ((readLE32(data + 4) & 2) != 0) {
        _hasPremultipliedAlpha = true;
    }
    _width = int(width);
    _height = int(height);
    if (!copyPayload(data + kPvrHeaderLength + metadataLength, available)) {
        return false;
    }
    // Here the header's level count limits the walk, while the version 2 reader goes on until its
    // payload or the table ends.
    return readPvrLevels(fileFormat, available, clampLevelCount(readLE32(data + 44)));
}

// ---- PKM, DDS, KTX -------------------------------------------------------------------------

bool Image::initWithETCData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < int64_t(kPkmHeaderLength) || !isValidPkmHeader(data)) {
        return false;
    }
    const uint32_t width = getPkmWidth(data);
    const uint32_t height = getPkmHeight(data);
    const int64_t available = length - int64_t(kPkmHeaderLength);
    if (width == 0 || height == 0 || available < int64_t(etc1DataLength(width, height))) {
        return false;
    }
    _width = int(width);
    _height = int(height);
    const unsigned char* blocks = data + kPkmHeaderLength;
    // The blocks are kept as they are when the device reads ETC1. Otherwise they are decoded
    // directly into _data, three bytes per pixel with no padding between rows. Either way no mip
    // table is filled, as only one level is read.
    if (config()->supportsETC1()) {
        _pixelFormat = PixelFormat::ETC;
        return copyPayload(blocks, available);
    }
    if (!allocateData(int64_t(width) * height * 3)) {
        return false;
    }
    _pixelFormat = PixelFormat::RGB888;
    return decodeEtc1Image(blocks, std::size_t(available), _data, width, height, 3, width * 3) == 0;
}

bool Image::readBlockLevels(const unsigned char* encoded, int64_t encodedLength, int levelCount,
                            int blockBytes, int levelGap, PixelFormat hardwareFormat,
                            bool software, int decoderFlag, bool atc)
{
    BlockLevel levels[kMaxMipmaps];
    const int reached = walkBlockLevels(uint32_t(_width), uint32_t(_height), levelCount, blockBytes,
                                        levelGap, encodedLength, levels);
    if (reached == 0) {
        return false;
    }
    if (!software) {
        // The whole payload is copied, gaps included, so the encoded offsets from the walk can be
        // used unchanged as positions in _data.
        if (!copyPayload(encoded, encodedLength)) {
            return false;
        }
        _pixelFormat = hardwareFormat;
        for (int i = 0; i < reached; ++i) {
            _mipmaps[i] = {_data + levels[i].encodedOffset, int(levels[i].encodedSize)};
        }
        _numberOfMipmaps = reached;
        return true;
    }
    // The decoded levels share one block, so their sizes are added up first: 8 x 8 with all its
    // levels needs 256 + 64 + 16 + 4 = 340 bytes.
    int64_t total = 0;
    for (int i = 0; i < reached; ++i) {
        total += int64_t(levels[i].width) * levels[i].height * 4;
    }
    if (total > kMaxDecodedBytes || !allocateData(total)) {
        return false;
    }
    // Pixels a decoder leaves unwritten come out as transparent black and not as leftover memory.
    std::memset(_data, 0, std::size_t(total));
    _pixelFormat = PixelFormat::RGBA8888;
    int64_t decodedOffset = 0;
    for (int i = 0; i < reached; ++i) {
        const BlockLevel& level = levels[i];
        auto* out = reinterpret_cast<uint32_t*>(_data + decodedOffset);
        const unsigned char* in = encoded + level.encodedOffset;
        if (atc) {
            decodeAtitc(in, std::size_t(level.encodedSize), out, level.width, level.height,
                        static_cast<AtcFormat>(decoderFlag));
            if (!atcLevelToRgba(_data + decodedOffset, level)) {
                return false;
            }
        } else {
            decodeS3tc(in, std::size_t(level.encodedSize), out, level.width, level.height,
                       static_cast<S3tcFormat>(decoderFlag));
        }
        const int64_t size = int64_t(level.width) * level.height * 4;
        // The levels point into the shared block and _unpacked stays false, so clearPixels
        // releases them all with _data. Decoded levels are packed without gaps, which is why their
        // offset is counted apart from the encoded one.
        _mipmaps[i] = {_data + decodedOffset, int(size)};
        decodedOffset += size;
    }
    _numberOfMipmaps = reached;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < kDdsHeaderLength) {
        return false;
    }
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    PixelFormat format = PixelFormat::NONE;
    int flag = 0;
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        format = PixelFormat::S3TC_DXT1;
        flag = 1;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        format = PixelFormat::S3TC_DXT3;
        flag = 3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        format = PixelFormat::S3TC_DXT5;
        flag = 5;
    }
    // An unknown code has no decoder and no GPU format: there is nothing to show.
    if (format == PixelFormat::NONE || !sideOk(width) || !sideOk(height)) {
        return false;
    }
    _width = int(width);
    _height = int(height);
    // DXT1 blocks take 8 bytes and the other two kinds 16. flag also tells the decoder which kind
    // it gets, and the levels follow each other without a gap.
    return readBlockLevels(data + kDdsHeaderLength, length - kDdsHeaderLength,
                           clampLevelCount(readLE32(data + 28)), flag == 1 ? 8 : 16, 0, format,
                           !config()->supportsS3TC(), flag, false);
}

bool Image::initWithATITCData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < kKtxHeaderLength) {
        return false;
    }
    const uint32_t internalFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    // The data starts after the header, the key/value bytes and the 4-byte size field in front of
    // the first level: with 28 key/value bytes that is 64 + 28 + 4 = 96. The gap of 4 passed to
    // readBlockLevels skips the same field before each later level.
    const int64_t start = kKtxHeaderLength + int64_t(readLE32(data + 60)) + 4;
    PixelFormat format = PixelFormat::NONE;
    int flag = 0;
    int blockBytes = 16;
    switch (internalFormat) {
    case 0x8C92: format = PixelFormat::ATC_RGB; flag = 1; blockBytes = 8; break;
    case 0x8C93: format = PixelFormat::ATC_EXPLICIT_ALPHA; flag = 3; break;
    case 0x87EE: format = PixelFormat::ATC_INTERPOLATED_ALPHA; flag = 5; break;
    default: break;
    }
    // Key/value data running past the end would make the data length negative.
    if (format == PixelFormat::NONE || !sideOk(width) || !sideOk(height) || start > length) {
        return false;
    }
    _width = int(width);
    _height = int(height);
    return readBlockLevels(data + start, length - start, clampLevelCount(readLE32(data + 56)),
                           blockBytes, 4, format, !config()->supportsATITC(), flag, true);
}

}  // namespace engine
