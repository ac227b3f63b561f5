/*
 * Holds a texture reference and the geometry of one image in it, kept both in pixels and in
 * points. The factories build an autoreleased frame, and initWithTextureInPixels() derives the
 * points from the pixels once, so a later change of scale factor does not reach existing frames.
 */
#include "engine/content/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"

namespace engine {

SpriteFrame* SpriteFrame::create()
{
    auto* result = new (std::nothrow) SpriteFrame();
    if (result != nullptr)
        result->autorelease();
    return result;
}

SpriteFrame* SpriteFrame::createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels,
                                                    bool rotated, const Vec2& offsetInPixels,
                                                    const Size& originalSizeInPixels)
{
    auto* result = new (std::nothrow) SpriteFrame();
    if (result == nullptr)
        return nullptr;
    result->initWithTextureInPixels(texture, rectInPixels, rotated, offsetInPixels,
                                    originalSizeInPixels);
    result->autorelease();
    return result;
}

SpriteFrame::~SpriteFrame()
{
    if (_texture != nullptr)
        _texture->release();
}

bool SpriteFrame::initWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offsetInPixels,
                                          const Size& originalSizeInPixels)
{
    assignRetained(_texture, texture);
    const float scale = Director::getInstance()->getContentScaleFactor();
    _rectInPixels = rectInPixels;
    // With a scale factor of 2, a rect 64 pixels wide becomes 32 points wide.
    _rect = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale,
                 rectInPixels.size.width / scale, rectInPixels.size.height / scale);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / scale, originalSizeInPixels.height / scale);
    _rotated = rotated;
    // NaN marks the anchor as unset, because every ordinary number, zero included, is a possible
    // anchor.
    const float none = std::numeric_limits<float>::quiet_NaN();
    _anchorPoint = Vec2(none, none);
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    // Starts from the pixel values, so the copy's points follow the scale factor in force now.
    SpriteFrame* copy = createWithTextureInPixels(_texture, _rectInPixels, _rotated,
                                                  _offsetInPixels, _originalSizeInPixels);
    if (copy != nullptr)
        copy->setPolygonInfo(_polygonInfo);
    return copy;
}

bool SpriteFrame::hasAnchorPoint() const
{
    // Only x is tested; initialisation sets both parts to NaN together.
    return !std::isnan(_anchorPoint.x);
}

}  // namespace engine
