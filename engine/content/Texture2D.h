#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/content/MipmapInfo.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class Image;
class SpriteFrame;
struct FontDefinition;
struct NinePatchInfo;

namespace backend {
class Texture2DBackend;
class TextureBackend;
}  // namespace backend

// A 2D texture: one backend texture plus what nodes need to know about it (format, size in
// pixels and points, premultiplied alpha, filtering, an optional alpha companion, nine-patch
// cap insets). Main thread only.
class Texture2D : public Ref {
public:
    struct PixelFormatInfo {
        int bitsPerPixel;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<backend::PixelFormat, PixelFormatInfo>;

    Texture2D();
    ~Texture2D() override;

    bool initWithImage(Image* image);
    bool initWithImage(Image* image, backend::PixelFormat format);
    // The content size argument is ignored: the content size is always the pixel size.
    bool initWithData(const void* data, std::size_t dataLen, backend::PixelFormat pixelFormat,
                      backend::PixelFormat renderFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize, bool premultipliedAlpha);
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum,
                         backend::PixelFormat pixelFormat, backend::PixelFormat renderFormat,
                         int pixelsWide, int pixelsHigh, bool premultipliedAlpha);
    bool initWithBackendTexture(backend::TextureBackend* texture, bool premultipliedAlpha);
    // A texture of no pixels at all: with nothing on the GPU, every node that draws it draws
    // nothing.
    bool initWithoutPixels();
    // The text drawn by the device's system-font service; sizes in the definition are points.
    bool initWithString(const char* text, const FontDefinition& definition);
    // Of a texture made from a string: the part its letters cover, in points from the
    // bottom-left corner (the rest is the line box's empty ascent and descent); zero for a
    // text that draws nothing and for every other texture.
    const Rect& getDrawnRect() const { return _drawnRect; }
    // Of a texture made from a string: its first line's baseline, in points up from the bottom
    // edge; zero for every other texture.
    float getTextBaseline() const { return _textBaseline; }
    // Of a texture made from a string: the index of each line's first code point in the text;
    // empty for every other texture.
    const std::vector<int>& getTextLineStarts() const { return _textLineStarts; }
    bool updateWithData(void* data, int offsetX, int offsetY, int width, int height);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    void setTexParameters(const backend::SamplerDescriptor& descriptor);

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    backend::PixelFormat getPixelFormat() const { return _pixelFormat; }
    backend::Texture2DBackend* getBackendTexture() const { return _texture; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    const std::string& getPath() const { return _filePath; }
    bool isRenderTarget() const { return _isRenderTarget; }
    void setRenderTarget(bool renderTarget) { _isRenderTarget = renderTarget; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    unsigned int getBitsPerPixelForFormat() const;

    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    bool hasAlphaTexture() const;

    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool hasNinePatchInfo() const { return _ninePatchInfo != nullptr; }
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    static void setDefaultAlphaPixelFormat(backend::PixelFormat format);
    static backend::PixelFormat getDefaultAlphaPixelFormat();
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

private:
    void updateSampler(bool antialias);
    void uploadLevel(const MipmapInfo& level, int index, backend::PixelFormat pixelFormat,
                     backend::PixelFormat renderFormat, bool compressed, uint32_t width,
                     uint32_t height, backend::TextureDescriptor& descriptor,
                     backend::PixelFormat& currentFormat);

    backend::PixelFormat _pixelFormat = backend::PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    backend::Texture2DBackend* _texture = nullptr;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    Rect _drawnRect;
    float _textBaseline = 0.0f;
    std::vector<int> _textLineStarts;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _antialiasEnabled = true;
    NinePatchInfo* _ninePatchInfo = nullptr;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
    bool _isRenderTarget = false;
};

}  // namespace engine
