#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/content/PolygonInfo.h"
#include "engine/core/Clonable.h"

namespace engine {

class Texture2D;

// One image inside a texture: its rect (pixels and points), whether it is stored turned by
// 90 degrees, the trim offset and untrimmed size from the sheet packer, an optional anchor
// and an optional polygon mesh. The geometry is fixed once initialised.
class SpriteFrame : public Ref, public Clonable {
public:
    // A frame of nothing (no texture, zero rect).
    static SpriteFrame* create();
    // Points are pixels over the director's content scale factor at this moment.
    static SpriteFrame* createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels,
                                                  bool rotated, const Vec2& offsetInPixels,
                                                  const Size& originalSizeInPixels);
    ~SpriteFrame() override;

    bool initWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    // Same texture, geometry and mesh (an independent copy); no anchor point.
    SpriteFrame* clone() const override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }

    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    PolygonInfo& getPolygonInfo() { return _polygonInfo; }
    void setPolygonInfo(const PolygonInfo& info) { _polygonInfo = info; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

protected:
    SpriteFrame() = default;

private:
    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    PolygonInfo _polygonInfo;
};

}  // namespace engine
