/*
 * Turns pictures, raw pixels, mip chains and rendered text into GPU textures, and keeps the size,
 * format and alpha facts that drawing needs. The loaders that bring pixels all end in
 * initWithMipmaps, which checks its input, builds the sampler, uploads level by level and then
 * writes the fields. The picture and text loaders correct some of those fields afterwards, so
 * their own assignments must stay behind that call. Other paths adopt a backend texture or drop
 * it, after which uploads are refused. Sizes are stored in pixels and divided by the content scale
 * when read as points. The default pixel format is shared by all textures.
 */
#include "engine/content/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/base/Configuration.h"
#include "engine/base/Data.h"
#include "engine/content/FontDefinition.h"
#include "engine/content/Image.h"
#include "engine/content/NinePatchInfo.h"
#include "engine/content/PixelConversion.h"
#include "engine/core/Director.h"
#include "engine/platform/Device.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Texture2DBackend.h"

namespace engine {

using backend::PixelFormat;
using backend::SamplerAddressMode;
using backend::SamplerDescriptor;
using backend::SamplerFilter;

namespace {

// AUTO lets a picture keep its own format; both initWithImage without a format and initWithString
// read this value.
PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;

// Doubles as the list of accepted source formats: initWithMipmaps refuses one that is absent here,
// and getBitsPerPixelForFormat reports it as 0 bits.
const Texture2D::PixelFormatInfoMap s_pixelFormatInfoMap = {
    {PixelFormat::BGRA8888, {32, false, true}},   {PixelFormat::RGBA8888, {32, false, true}},
    {PixelFormat::RGBA4444, {16, false, true}},   {PixelFormat::RGB5A1, {16, false, true}},
    {PixelFormat::RGB565, {16, false, false}},    {PixelFormat::RGB888, {24, false, false}},
    {PixelFormat::A8, {8, false, false}},         {PixelFormat::I8, {8, false, false}},
    {PixelFormat::AI88, {16, false, true}},       {PixelFormat::PVRTC2, {2, true, false}},
    {PixelFormat::PVRTC2A, {2, true, true}},      {PixelFormat::PVRTC4, {4, true, false}},
    {PixelFormat::PVRTC4A, {4, true, true}},      {PixelFormat::ETC, {4, true, false}},
    {PixelFormat::MTL_ABGR4, {16, false, true}},  {PixelFormat::MTL_B5G6R5, {16, false, false}},
    {PixelFormat::MTL_BGR5A1, {16, false, true}},
};

bool deviceHasCompressedTextures()
{
    const Configuration* config = Configuration::getInstance();
    return config->supportsPVRTC() || config->supportsETC1() || config->supportsS3TC() ||
           config->supportsATITC();
}

// Formats the GPU backend cannot sample as they are.
PixelFormat samplableFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGB565: return PixelFormat::MTL_B5G6R5;
    // One grey byte becomes four, so such a picture takes four times its file format's memory on
    // the GPU.
    case PixelFormat::I8: return PixelFormat::RGBA8888;
    case PixelFormat::RGBA4444: return PixelFormat::MTL_ABGR4;
    case PixelFormat::RGB5A1: return PixelFormat::MTL_BGR5A1;
    default: return format;
    }
}

bool neverConverted(PixelFormat format)
{
    // These keep their own format whatever the caller asks for. ETC is not listed, but uploadLevel
    // converts no compressed data, so it also goes up as it is.
    return format == PixelFormat::A8 || format == PixelFormat::PVRTC4 ||
           format == PixelFormat::PVRTC4A || format == PixelFormat::PVRTC2 ||
           format == PixelFormat::PVRTC2A;
}

// Grey with alpha asked for as RGBA8888 would only repeat its grey in three channels: the GPU
// reads the two bytes as (grey, grey, grey, alpha) and draws the same, in half the memory.
bool widensOnly(PixelFormat from, PixelFormat to)
{
    return from == PixelFormat::AI88 && to == PixelFormat::RGBA8888;
}

// Whether every pixel of the picture has full alpha. A picture with transparency usually shows
// it in its first row, so only an opaque one is read to its end.
bool isOpaquePicture(const Image& image)
{
    const PixelFormat format = image.getPixelFormat();
    if (format == PixelFormat::RGB888 || format == PixelFormat::RGB565 || format == PixelFormat::I8)
        return true;
    // Stays 0 for the formats not handled here, such as RGBA4444. They are reported as not opaque
    // without a scan, the answer that promises nothing.
    std::size_t step = 0;
    if (format == PixelFormat::RGBA8888)
        step = 4;
    else if (format == PixelFormat::AI88)
        step = 2;
    const unsigned char* data = image.getData();
    if (step == 0 || data == nullptr || image.getDataLen() <= 0)
        return false;
    const auto length = static_cast<std::size_t>(image.getDataLen());
    // Alpha is the last byte of a pixel: the scan reads bytes 3, 7, 11 in RGBA8888 and bytes 1, 3,
    // 5 in AI88.
    for (std::size_t alpha = step - 1; alpha < length; alpha += step)
        if (data[alpha] != 0xff)
            return false;
    return true;
}

// Whether every byte of an uncompressed picture is 255: opaque white in each format whose
// bytes are all colour or alpha channels.
bool isPlainWhitePicture(const Image& image)
{
    const PixelFormat format = image.getPixelFormat();
    const bool byteChannels = format == PixelFormat::RGBA8888 || format == PixelFormat::RGB888 ||
                              format == PixelFormat::AI88 || format == PixelFormat::I8;
    const unsigned char* data = image.getData();
    // An empty picture has to be turned away here, because a search over no bytes would find no
    // other value and call it white.
    if (!byteChannels || image.isCompressed() || data == nullptr || image.getDataLen() <= 0)
        return false;
    const unsigned char* end = data + image.getDataLen();
    return std::find_if(data, end, [](unsigned char byte) { return byte != 0xff; }) == end;
}

// A side stops at 1 instead of reaching 0, so a 4 x 1 picture goes on to 2 x 1 and then 1 x 1.
uint32_t halve(uint32_t side) { return side >> 1 > 0 ? side >> 1 : 1; }

// Uncompressed levels are read as width x height pixels by the GPU upload, so a shorter level
// would be read past its end.
bool levelsHoldTheirPixels(const MipmapInfo* mipmaps, int count, int bitsPerPixel,
                           uint32_t width, uint32_t height)
{
    for (int i = 0; i < count; ++i) {
        // Computed in 64 bits so that large sides cannot overflow. A 4 x 4 level at 16 bits needs
        // 32 bytes and the 2 x 2 level after it needs 8; adding 7 rounds a part of a byte up.
        const uint64_t needed = (uint64_t(width) * height * uint64_t(bitsPerPixel) + 7) / 8;
        // The sign is tested before the cast, since a negative length would turn into a huge
        // unsigned one and pass.
        if (mipmaps[i].address == nullptr || mipmaps[i].len < 0 ||
            uint64_t(mipmaps[i].len) < needed) {
            return false;
        }
        width = halve(width);
        height = halve(height);
    }
    return true;
}

}  // namespace

Texture2D::Texture2D()
{
    backend::Device* device = backend::Device::getInstance();
    // With no device the backend texture stays null, and initWithMipmaps then returns false.
    if (device == nullptr) {
        return;
    }
    backend::TextureDescriptor descriptor;
    descriptor.textureType = backend::TextureType::TEXTURE_2D;
    // No format or size is known yet. The first upload sees that they differ from its own and
    // sends a full descriptor.
    descriptor.textureFormat = PixelFormat::NONE;
    descriptor.textureUsage = backend::TextureUsage::READ;
    _texture = static_cast<backend::Texture2DBackend*>(device->newTexture(descriptor));
}

Texture2D::~Texture2D()
{
    // The alpha and backend textures are counted references and are released; the nine-patch
    // record belongs to this object alone and is deleted.
    if (_alphaTexture != nullptr) {
        _alphaTexture->release();
    }
    delete _ninePatchInfo;
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr) {
        return false;
    }
    _filePath = image->getFilePath();
    const int maxSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
        return false;
    }
    const PixelFormat imageFormat = image->getPixelFormat();
    // NONE and AUTO both mean the format the picture already has.
    PixelFormat renderFormat =
        (format == PixelFormat::NONE || format == PixelFormat::AUTO) ? imageFormat : format;
    if (neverConverted(imageFormat) || widensOnly(imageFormat, renderFormat)) {
        renderFormat = imageFormat;
    }
    // Comes last because the backend's limits outrank both the caller's wish and the picture's own
    // format: an RGB565 picture loaded with AUTO ends as MTL_B5G6R5.
    renderFormat = samplableFormat(renderFormat);

    if (image->getNumberOfMipmaps() > 1) {
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat,
                               renderFormat, image->getWidth(), image->getHeight(),
                               image->hasPremultipliedAlpha());
    }
    const MipmapInfo level{image->getData(), static_cast<int>(image->getDataLen())};
    // Compressed blocks cannot go through the pixel converter, so they are uploaded in the format
    // they came in.
    if (image->isCompressed()) {
        renderFormat = imageFormat;
    }
    // A refused upload is a refused texture: callers must not cache an empty one.
    if (!initWithMipmaps(&level, 1, imageFormat, renderFormat, image->getWidth(),
                         image->getHeight(), image->hasPremultipliedAlpha())) {
        return false;
    }
    // A shrunk picture is still measured in its file's pixels, which its sheet's frames and
    // every texture coordinate made from them are; the coordinates are fractions of the whole.
    _pixelsWide = image->getSourceWidth();
    _pixelsHigh = image->getSourceHeight();
    _contentSize = Size(float(_pixelsWide), float(_pixelsHigh));
    // These two facts come from the picture's own bytes, not from the converted ones, and are set
    // only once the upload has been accepted.
    _texture->setOpaque(!image->isCompressed() && isOpaquePicture(*image));
    _texture->setPlainWhite(isPlainWhitePicture(*image));
    return true;
}

bool Texture2D::initWithData(const void* data, std::size_t dataLen, PixelFormat pixelFormat,
                             PixelFormat renderFormat, int pixelsWide, int pixelsHigh,
                             const Size& contentSize, bool premultipliedAlpha)
{
    // The cast is needed because MipmapInfo holds a non-const pointer. The bytes stay the
    // caller's: uploadLevel frees only a buffer the conversion made.
    const MipmapInfo level{static_cast<unsigned char*>(const_cast<void*>(data)),
                           static_cast<int>(dataLen)};
    return initWithMipmaps(&level, 1, pixelFormat, renderFormat, pixelsWide, pixelsHigh,
                           premultipliedAlpha);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum,
                                PixelFormat pixelFormat, PixelFormat renderFormat,
                                int pixelsWide, int pixelsHigh, bool premultipliedAlpha)
{
    // All checks come before the first change, so a refused call leaves the texture and its fields
    // as they were.
    if (mipmaps == nullptr || mipmapsNum < 1 || pixelsWide <= 0 || pixelsHigh <= 0 ||
        _texture == nullptr) {
        return false;
    }
    auto info = s_pixelFormatInfoMap.find(pixelFormat);
    if (info == s_pixelFormatInfoMap.end()) {
        return false;
    }
    const bool compressed = info->second.compressed;
    if (compressed && !deviceHasCompressedTextures()) {
        return false;
    }
    // The length test counts bits per pixel over width x height, so it is applied only to
    // uncompressed levels.
    if (!compressed && !levelsHoldTheirPixels(mipmaps, mipmapsNum, info->second.bitsPerPixel,
                                              uint32_t(pixelsWide), uint32_t(pixelsHigh))) {
        return false;
    }

    backend::TextureDescriptor descriptor;
    descriptor.textureType = backend::TextureType::TEXTURE_2D;
    descriptor.textureUsage = backend::TextureUsage::READ;
    descriptor.width = uint32_t(pixelsWide);
    descriptor.height = uint32_t(pixelsHigh);
    descriptor.depth = 0;
    SamplerDescriptor& sampler = descriptor.samplerDescriptor;
    sampler.magFilter = _antialiasEnabled ? SamplerFilter::LINEAR : SamplerFilter::NEAREST;
    // A filter that chooses between levels is used only when there is more than one; a single
    // level is reduced with the same filter that enlarges it.
    if (mipmapsNum == 1) {
        sampler.minFilter = sampler.magFilter;
    } else {
        sampler.minFilter = _antialiasEnabled ? SamplerFilter::LINEAR_MIPMAP_NEAREST
                                              : SamplerFilter::NEAREST_MIPMAP_NEAREST;
    }
    // Clamping keeps linear filtering at the border from mixing in pixels of the opposite edge.
    sampler.sAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
    sampler.tAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;

    // Starts as the source format and becomes the render format once a level has been converted,
    // so _pixelFormat below records what was really uploaded.
    PixelFormat currentFormat = pixelFormat;
    uint32_t width = uint32_t(pixelsWide);
    uint32_t height = uint32_t(pixelsHigh);
    // The sides are halved in step with the levels: 256 x 64 is followed by 128 x 32. The
    // descriptor keeps the size of the first level throughout.
    for (int i = 0; i < mipmapsNum; ++i) {
        uploadLevel(mipmaps[i], i, pixelFormat, renderFormat, compressed, width, height,
                    descriptor, currentFormat);
        width = halve(width);
        height = halve(height);
    }

    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = currentFormat;
    // The picture fills the whole texture with no padding, so its coordinates run up to 1.
    _maxS = 1.0f;
    _maxT = 1.0f;
    _hasPremultipliedAlpha = premultipliedAlpha;
    _hasMipmaps = mipmapsNum > 1;
    return true;
}

// Every level converts from the given format, never from an earlier level's result.
void Texture2D::uploadLevel(const MipmapInfo& level, int index, PixelFormat pixelFormat,
                            PixelFormat renderFormat, bool compressed, uint32_t width,
                            uint32_t height, backend::TextureDescriptor& descriptor,
                            PixelFormat& currentFormat)
{
    // Points at the caller's bytes until a conversion replaces them; comparing the two at the end
    // tells whether there is a buffer to free.
    unsigned char* output = level.address;
    if (renderFormat != pixelFormat && !compressed) {
        unsigned char* converted = nullptr;
        std::size_t convertedLength = 0;
        const PixelFormat result = convertPixelData(level.address, std::size_t(level.len),
                                                    pixelFormat, renderFormat, &converted,
                                                    &convertedLength);
        // Only a result in the requested format is used. Otherwise the level goes up unconverted,
        // and a buffer that the converter made is freed at once.
        if (result == renderFormat) {
            currentFormat = renderFormat;
            output = converted;
        } else if (converted != level.address) {
            std::free(converted);
        }
    }
    descriptor.textureFormat = currentFormat;
    // The descriptor is sent only when format or size differ. Later levels of a chain normally
    // match what the first one set, so they fill the same texture instead of redefining it.
    if (_texture->getTextureFormat() != currentFormat ||
        _texture->getWidth() != descriptor.width || _texture->getHeight() != descriptor.height) {
        _texture->updateTextureDescriptor(descriptor);
    }
    if (compressed) {
        // The byte length goes along because it does not follow from width and height as it does
        // for plain pixels.
        _texture->updateCompressedData(level.address, width, height, std::size_t(level.len),
                                       std::size_t(index));
    } else {
        _texture->updateData(output, width, height, std::size_t(index));
    }
    if (output != level.address) {
        std::free(output);
    }
}

bool Texture2D::initWithBackendTexture(backend::TextureBackend* texture, bool premultipliedAlpha)
{
    // Shares a texture that already exists and uploads nothing. The cast is unchecked, so the
    // argument must really be a Texture2DBackend.
    assignRetained(_texture, static_cast<backend::Texture2DBackend*>(texture));
    if (_texture != nullptr) {
        _contentSize = Size(float(_texture->getWidth()), float(_texture->getHeight()));
        _pixelsWide = int(_texture->getWidth());
        _pixelsHigh = int(_texture->getHeight());
    }
    _hasPremultipliedAlpha = premultipliedAlpha;
    return true;
}

bool Texture2D::initWithoutPixels()
{
    // Gives up the GPU texture; from then on initWithMipmaps and updateWithData return false until
    // a backend texture is assigned again.
    assignRetained(_texture, nullptr);
    _pixelFormat = PixelFormat::RGBA8888;
    _pixelsWide = 0;
    _pixelsHigh = 0;
    _contentSize = Size::ZERO;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = false;
    return true;
}

bool Texture2D::updateWithData(void* data, int offsetX, int offsetY, int width, int height)
{
    if (width <= 0 || height <= 0 || _texture == nullptr) {
        return false;
    }
    // Writes level 0 only and converts nothing, so the bytes must already be in the texture's
    // format. The caller keeps the rectangle inside the texture; a negative offset would become a
    // huge unsigned one.
    _texture->updateSubData(std::size_t(offsetX), std::size_t(offsetY), std::size_t(width),
                            std::size_t(height), 0, static_cast<uint8_t*>(data));
    // The new pixels are not looked at.
    _texture->setOpaque(false);
    _texture->setPlainWhite(false);
    return true;
}

void Texture2D::updateSampler(bool antialias)
{
    if (_antialiasEnabled == antialias) {
        return;
    }
    // Remembered even without a backend texture, because initWithMipmaps builds its sampler from
    // this flag.
    _antialiasEnabled = antialias;
    if (_texture == nullptr) {
        return;
    }
    // The filter must suit the levels the texture holds: a mipmap filter is chosen only when the
    // backend texture reports some.
    const bool mipmapped = _texture->hasMipmaps();
    SamplerDescriptor sampler;
    if (antialias) {
        sampler.magFilter = SamplerFilter::LINEAR;
        sampler.minFilter = mipmapped ? SamplerFilter::LINEAR_MIPMAP_NEAREST : SamplerFilter::LINEAR;
    } else {
        sampler.magFilter = SamplerFilter::NEAREST;
        sampler.minFilter =
            mipmapped ? SamplerFilter::NEAREST_MIPMAP_NEAREST : SamplerFilter::NEAREST;
    }
    sampler.sAddressMode = SamplerAddressMode::DONT_CARE;
    sampler.tAddressMode = SamplerAddressMode::DONT_CARE;
    _texture->updateSamplerDescriptor(sampler);
}

void Texture2D::setAliasTexParameters() { updateSampler(false); }

void Texture2D::setAntiAliasTexParameters() { updateSampler(true); }

void Texture2D::setTexParameters(const SamplerDescriptor& descriptor)
{
    // Leaves _antialiasEnabled alone, so after this call the flag need not describe the sampler in
    // use.
    if (_texture != nullptr) {
        _texture->updateSamplerDescriptor(descriptor);
    }
}

Size Texture2D::getContentSize() const
{
    // Converts pixels to points: 200 pixels at a scale factor of 2 are 100 points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

unsigned int Texture2D::getBitsPerPixelForFormat() const
{
    // Looks up the format after conversion, which can differ from that of the file.
    auto info = s_pixelFormatInfoMap.find(_pixelFormat);
    return info == s_pixelFormatInfoMap.end() ? 0u : unsigned(info->second.bitsPerPixel);
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    // Null is ignored, so an alpha texture once set can be replaced but not removed through this
    // call.
    if (alphaTexture == nullptr) {
        return;
    }
    assignRetained(_alphaTexture, alphaTexture);
    _hasPremultipliedAlpha = true;
}

bool Texture2D::hasAlphaTexture() const
{
    // An alpha texture that has no backend texture, as after initWithoutPixels, counts as none.
    return _alphaTexture != nullptr && _alphaTexture->getBackendTexture() != nullptr;
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (_ninePatchInfo == nullptr) {
        _ninePatchInfo = new NinePatchInfo();
    }
    // A null frame sets the insets of the whole texture, which serve as the fallback for frames
    // without an entry of their own.
    if (spriteFrame == nullptr) {
        _ninePatchInfo->capInsetSize = capInsets;
    } else {
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    }
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    if (_ninePatchInfo == nullptr) {
        return Rect::ZERO;
    }
    // The frame's own insets win, then those of the whole texture; a texture that was never given
    // any answers zero.
    if (spriteFrame != nullptr) {
        auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != _ninePatchInfo->capInsetMap.end()) {
            return found->second;
        }
    }
    return _ninePatchInfo->capInsetSize;
}

// Affects later loads only; textures already made keep their format.
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }

PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return s_pixelFormatInfoMap; }

namespace {

// High nibble vertical (1 top, 3 centre, 2 bottom), low nibble horizontal (1 left, 3 centre,
// 2 right); 0 for a vertical alignment the device cannot place.
int textAlignmentCode(const FontDefinition& definition)
{
    int vertical = 0;
    switch (definition.vAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    default: return 0;
    }
    // The two halves are joined by bits: centre with right gives 0x30 | 0x2 = 0x32. A valid code
    // is never 0, which leaves 0 free to mean refusal.
    switch (definition.hAlignment) {
    case TextHAlignment::LEFT: return vertical | 0x1;
    case TextHAlignment::CENTER: return vertical | 0x3;
    default: return vertical | 0x2;
    }
}

// The rows and columns of a premultiplied RGBA bitmap (top row first) that hold any coverage,
// in points from the bottom-left corner; zero when nothing is drawn.
Rect drawnRectOf(const unsigned char* rgba, int width, int height, float scale)
{
    // The limits start crossed over, so the first covered pixel sets all four, and right stays at
    // -1 when there is none.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are read downwards, so the latest covered row is the lowest and needs no
            // comparison.
            bottom = y;
        }
    }
    if (right < 0)
        return Rect::ZERO;
    // Rows count from the top, but the result is measured from the bottom. With height 10, covered
    // rows 2 to 7 and scale 2, the lower edge is (10 - 1 - 7) / 2 = 1 and the height is 6 / 2 = 3.
    return Rect(static_cast<float>(left) / scale, static_cast<float>(height - 1 - bottom) / scale,
                static_cast<float>(right - left + 1) / scale, static_cast<float>(bottom - top + 1) / scale);
}

}  // namespace

bool Texture2D::initWithString(const char* text, const FontDefinition& definition)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    const int align = textAlignmentCode(definition);
    if (align == 0)
        return false;
    const PixelFormat target = getDefaultAlphaPixelFormat();
    const float scale = Director::getInstance()->getContentScaleFactor();
    FontDefinition scaled = definition;
    // The text is drawn at pixel size, so the measures given in points are multiplied first. The
    // font size is cut to a whole number: 13 at a scale of 1.5 gives 19.
    scaled.fontSize = static_cast<int>(scale * static_cast<float>(definition.fontSize));
    scaled.dimensions = Size(definition.dimensions.width * scale, definition.dimensions.height * scale);
    scaled.stroke.size = definition.stroke.size * scale;
    scaled.shadow.enabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    float baselineFromTop = 0.0f;
    std::vector<int> lineStarts;
    Data bitmap = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width,
                                                height, premultiplied, &baselineFromTop, &lineStarts);
    if (bitmap.getSize() == 0 || width <= 0 || height <= 0)
        return false;
    // Measured before the conversion, because the scan expects alpha in the fourth byte of each
    // pixel.
    const Rect drawn = drawnRectOf(bitmap.getBytes(), width, height, scale);
    unsigned char* converted = nullptr;
    std::size_t convertedLength = 0;
    const std::size_t length = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    PixelFormat format = convertPixelData(bitmap.getBytes(), length, PixelFormat::RGBA8888, target, &converted,
                                          &convertedLength);
    // When the conversion yields no buffer, the bitmap is uploaded as the RGBA8888 it already is.
    if (converted == nullptr) {
        converted = bitmap.getBytes();
        convertedLength = length;
        format = PixelFormat::RGBA8888;
    }
    const MipmapInfo level{converted, static_cast<int>(convertedLength)};
    // Source and render format are the same here, so uploadLevel does not convert a second time.
    const bool result = initWithMipmaps(&level, 1, format, format, width, height, false);
    // The buffer may be the bitmap's own memory, which Data owns, so only a separate one is freed,
    // and not before the upload has read it.
    if (converted != bitmap.getBytes())
        std::free(converted);
    // Has to follow initWithMipmaps, which was passed false and wrote that into this field.
    _hasPremultipliedAlpha = premultiplied;
    _drawnRect = drawn;
    // Turns a distance from the top into one from the bottom, in points: height 40, baseline 30
    // and scale 2 give 5.
    _textBaseline = (static_cast<float>(height) - baselineFromTop) / scale;
    _textLineStarts = std::move(lineStarts);
    return result;
}

}  // namespace engine
