#pragma once

#include "engine/content/Sprite.h"

namespace engine::ui {

// A sprite that stretches its image by nine slices: corners keep their size, edges stretch
// along one axis and the centre along both. Cap insets are given in the untrimmed image's
// coordinates and become the sprite's own centre rectangle.
class Scale9Sprite : public Sprite {
public:
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    // Autoreleased, or null when init fails.
    static Scale9Sprite* create();

    ~Scale9Sprite() override;

    bool init() override;
    bool initWithSpriteFrameName(const std::string& frameName) override;
    bool initWithFile(const std::string& filename) override;
    bool initWithFileRect(const std::string& filename, const Rect& rect) override;
    using Sprite::initWithFile;
    using Sprite::initWithSpriteFrameName;

    virtual bool initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& filename);
    using Sprite::initWithSpriteFrame;
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    using Sprite::setSpriteFrame;

    // A frame over `sprite`'s texture. The rect, offset and untrimmed size are in points and
    // reach the frame in pixels; a zero rect is the whole texture, a zero untrimmed size the
    // rect's. Without a sprite: an untextured image of the rect.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    // Untrimmed: no offset, the untrimmed size is the rect's.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // Shows a frame made as init makes it, with the given insets.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);

    void setCapInsets(const Rect& insets);
    // The rectangle of the stretchable centre the current insets describe.
    Rect getCapInsets() const;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void applyTextureCapInsets(Texture2D* texture, const Rect& capInsets);

    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    bool isNinePatchImage() const { return _isPatch9; }

protected:
    Scale9Sprite() = default;

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace engine::ui
