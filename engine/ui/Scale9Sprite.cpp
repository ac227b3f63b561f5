/*
 * Loads an image through the base Sprite and turns cap insets into the centre rectangle that
 * stretches. The initialisers let Sprite load first and then hand the insets to
 * applyTextureCapInsets, which prefers insets parsed from a nine-patch texture over the caller's.
 * Either way setCapInsets stores the four margins and maps them from the untrimmed image into the
 * trimmed texture rect. That order matters because the mapping reads the size, offset and texture
 * rect of the image just loaded.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "engine/content/SpriteFrame.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"

namespace engine::ui {

namespace {

// A frame over `texture` from geometry in points.
SpriteFrame* frameFromPoints(Texture2D* texture, Rect rect, bool rotated, const Vec2& offset,
                             Size originalSize)
{
    if (rect.equals(Rect()) && texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    if (originalSize.equals(Size::ZERO)) {
        originalSize = rect.size;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // With a content scale factor of 2, a rect at (10, 10) of 50 by 40 points becomes (20, 20) of
    // 100 by 80 pixels.
    const Rect rectInPixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                            rect.size.height * scale);
    return SpriteFrame::createWithTextureInPixels(texture, rectInPixels, rotated, offset * scale,
                                                  Size(originalSize.width * scale, originalSize.height * scale));
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(sprite, sprite != nullptr && sprite->init());
}

Scale9Sprite::~Scale9Sprite() = default;

bool Scale9Sprite::init()
{
    const bool ok = Sprite::init();
    applyTextureCapInsets(getTexture(), Rect());
    return ok;
}

Rect Scale9Sprite::getCapInsets() const
{
    const Size untrimmed = _originalContentSize;
    return Rect(_insetLeft, _insetTop, untrimmed.width - _insetLeft - _insetRight,
                untrimmed.height - _insetTop - _insetBottom);
}

// The plain initialisers keep the insets of the previous image.

bool Scale9Sprite::initWithSpriteFrameName(const std::string& frameName)
{
    // The argument is worked out before the new image loads, so it is a rectangle on the old one.
    // Left, top and centre size carry over while right and bottom are recomputed: a centre at 30,
    // 30 wide, on a 90-wide image leaves 60 on the right of a 120-wide one.
    return initWithSpriteFrameName(frameName, getCapInsets());
}

bool Scale9Sprite::initWithFile(const std::string& filename)
{
    return initWithFile(getCapInsets(), filename);
}

bool Scale9Sprite::initWithFileRect(const std::string& filename, const Rect& rect)
{
    return initWithFile(filename, rect, getCapInsets());
}

bool Scale9Sprite::initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets)
{
    const bool ok = rect.equals(Rect()) ? Sprite::initWithFile(filename) : Sprite::initWithFileRect(filename, rect);
    applyTextureCapInsets(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& filename)
{
    const bool ok = Sprite::initWithFile(filename);
    applyTextureCapInsets(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrame(frame);
    applyTextureCapInsets(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& frameName, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrameName(frameName);
    applyTextureCapInsets(getTexture(), capInsets);
    return ok;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets)
{
    if (sprite == nullptr) {
        const bool ok = Sprite::initWithTextureRectRotated(nullptr, rect, rotated);
        // Without a sprite there is no texture to parse, so the insets go straight to setCapInsets
        // unless a nine-patch image has already supplied its own.
        if (!_isPatch9) {
            setCapInsets(capInsets);
        }
        return ok;
    }
    Texture2D* texture = sprite->getTexture();
    const bool ok = Sprite::initWithSpriteFrame(frameFromPoints(texture, rect, rotated, offset, originalSize));
    applyTextureCapInsets(texture, capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    Texture2D* texture = sprite != nullptr ? sprite->getTexture() : nullptr;
    Sprite::setSpriteFrame(frameFromPoints(texture, rect, rotated, offset, originalSize));
    setCapInsets(capInsets);
    return true;
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

void Scale9Sprite::applyTextureCapInsets(Texture2D* texture, const Rect& capInsets)
{
    if (texture != nullptr && texture->hasNinePatchInfo()) {
        const Rect parsed = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!parsed.equals(Rect())) {
            // The parsed image carries a one-pixel marker border around the picture itself.
            Rect inner = getTextureRect();
            inner.origin.x += 1.3f;
            inner.origin.y += 1.3f;
            inner.size.width -= 2.0f;
            inner.size.height -= 2.0f;
            // The rect has to shrink before setCapInsets runs, which maps the insets into whatever
            // texture rect is then in force.
            setTextureRect(inner);
            _isPatch9 = true;
            setCapInsets(parsed);
        }
    }
    if (!_isPatch9) {
        setCapInsets(capInsets);
    }
}

void Scale9Sprite::setCapInsets(const Rect& insets)
{
    const Size untrimmed = _originalContentSize;
    Rect caps = insets;
    // A zero rectangle selects equal thirds: an image of 90 by 60 gets a centre at (30, 20) of 30
    // by 20.
    if (caps.equals(Rect())) {
        caps = Rect(untrimmed.width / 3.0f, untrimmed.height / 3.0f, untrimmed.width / 3.0f, untrimmed.height / 3.0f);
    }
    // Each value is checked by itself: an origin past the edge falls back to 0, a size larger than
    // the image to 1. A value equal to the image's size passes.
    if (caps.origin.x > untrimmed.width) {
        caps.origin.x = 0.0f;
    }
    if (caps.origin.y > untrimmed.height) {
        caps.origin.y = 0.0f;
    }
    if (caps.size.width > untrimmed.width) {
        caps.size.width = 1.0f;
    }
    if (caps.size.height > untrimmed.height) {
        caps.size.height = 1.0f;
    }
    _insetLeft = caps.origin.x;
    _insetTop = caps.origin.y;
    _insetRight = untrimmed.width - caps.origin.x - caps.size.width;
    _insetBottom = untrimmed.height - caps.origin.y - caps.size.height;

    // From the untrimmed image into the trimmed texture rect.
    const Size trimmed = getTextureRect().size;
    const Vec2 offset = _unflippedOffsetPositionFromCenter;
    // Half the trimmed-off width, shifted by the offset, is what was cut from the left: 100
    // untrimmed, 80 trimmed and an offset of 4 give 14, so an inset of 30 becomes 16. Insets count
    // down from the top while the offset counts up, so y subtracts it: the same numbers cut 6 and
    // leave 24.
    const float x = caps.origin.x - ((untrimmed.width - trimmed.width) / 2.0f + offset.x);
    const float y = caps.origin.y - ((untrimmed.height - trimmed.height) / 2.0f - offset.y);
    // Clips the centre to the trimmed rect. An x of -5 with a width of 40 starts at 0 and is 35
    // wide, so its right edge stays where it was.
    const float left = std::max(0.0f, x);
    const float top = std::max(0.0f, y);
    const Rect centre(left, top, std::min(trimmed.width, x + caps.size.width) - left,
                      std::min(trimmed.height, y + caps.size.height) - top);
    // In SIMPLE mode the margins are still stored above, and setRenderingType reads them back on a
    // switch to SLICE.
    if (_renderingType == RenderingType::SLICE && getRenderMode() != RenderMode::Polygon) {
        setCenterRect(centre);
    }
}

void Scale9Sprite::setRenderingType(RenderingType type)
{
    if (getRenderMode() == RenderMode::Polygon || type == _renderingType) {
        return;
    }
    // Set before setCapInsets, which leaves the centre rectangle alone unless the type is already
    // SLICE.
    _renderingType = type;
    if (type == RenderingType::SLICE) {
        setCapInsets(getCapInsets());
    } else {
        // A centre that covers the whole image leaves no fixed corners or edges, so all of it
        // stretches.
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

} // namespace engine::ui
