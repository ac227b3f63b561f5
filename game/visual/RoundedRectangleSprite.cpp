/*
 * Builds a flat rounded panel from four turned copies of one corner image laid over two crossing
 * rectangles, and can redraw it as a gauge. The constructor sizes the corners from the panel and
 * the window, then places everything around the node's origin. setFillLevel later removes both
 * rectangles and makes new ones from the stored size and the drawn corner width, so a body pointer
 * fetched before that call must not be kept. The corners stay, and just the upper two are hidden
 * or shown.
 */
#include "game/visual/RoundedRectangleSprite.h"

#include <algorithm>

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/visual/RectangleSprite.h"

namespace {

// Corners and edges cover the bodies where they overlap.
constexpr int kRoundedPieceZ = 99999;

}  // namespace

float RoundedRectangleSprite::cornerScale(const engine::Size& size, const engine::Size& art, float cornerFactor)
{
    // The shorter side decides. A 200 x 100 panel with 40 x 40 art fits at 50 / 40 = 1.25; in a
    // window 1280 pixels wide with factor 1 the cap is 2 x 0.5 = 1, so the result is 1.
    const float fit = size.width * 0.5f < size.height * 0.5f ? size.width * 0.5f / art.width
                                                             : size.height * 0.5f / art.height;
    const float screen = engine::Director::getInstance()->getWinSizeInPixels().width / 640.0f * 0.5f * cornerFactor;
    return fit > screen ? screen : fit;
}

RoundedRectangleSprite::RoundedRectangleSprite(const engine::Size& size, float cornerFactor) : _size(size)
{
    const float w = size.width;
    const float h = size.height;
    struct Placement {
        float x;
        float y;
        float rotation;
    };
    float s = 0.0f;
    float c = 0.0f;
    for (std::size_t i = 0; i < _corners.size(); ++i) {
        engine::Sprite* corner = engine::Sprite::createWithFile("RoundedCorner.png");
        // Stopping here leaves the bodies and the remaining corners null, which is why the other
        // methods test each pointer.
        if (corner == nullptr)
            return;
        if (i == 0) {
            s = cornerScale(size, corner->getContentSize(), cornerFactor);
            c = corner->getContentSize().width * s;
        }
        // Each corner's centre lies half a corner inside both edges: for 200 x 100 and c = 40 the
        // lower left one is at (-80, -30).
        const Placement placements[] = {
            {-w / 2 + c / 2, -h / 2 + c / 2, 0.0f},
            {w / 2 - c / 2, -h / 2 + c / 2, 270.0f},
            {w / 2 - c / 2, h / 2 - c / 2, 180.0f},
            {-w / 2 + c / 2, h / 2 - c / 2, 90.0f},
        };
        corner->setScale(s);
        corner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        corner->setPosition(placements[i].x, placements[i].y);
        corner->setRotation(placements[i].rotation);
        addChild(corner, kRoundedPieceZ);
        _corners[i] = corner;
    }
    // With the same numbers the bodies are 200 x 60 and 160 x 100. Their cross leaves out a 20 x
    // 20 square at each end, which the corner art rounds off.
    _horizontalBody = RectangleSprite::create(engine::Size(w, h - c));
    _verticalBody = RectangleSprite::create(engine::Size(w - c, h));
    for (RectangleSprite* body : {_horizontalBody, _verticalBody})
        if (body != nullptr)
            addChild(body);
}

RoundedRectangleSprite::~RoundedRectangleSprite() = default;

float RoundedRectangleSprite::cornerSize() const
{
    engine::Sprite* corner = _corners[0];
    return corner != nullptr ? corner->getContentSize().width * corner->getScaleX() : 0.0f;
}

void RoundedRectangleSprite::setColor(const engine::Color3B& color)
{
    for (engine::Sprite* corner : _corners)
        if (corner != nullptr)
            corner->setColor(color);
    for (RectangleSprite* body : {_horizontalBody, _verticalBody})
        if (body != nullptr)
            body->setColor(color);
}

void RoundedRectangleSprite::setFillLevel(float level)
{
    const float w = _size.width;
    const float h = _size.height;
    const float c = cornerSize();
    // With h = 100 and c = 40 the gauge counts as full above 0.6, where the fill would enter the
    // top corners.
    const bool full = 1.0f - c / h < level;
    if (full)
        level = 1.0f;
    for (engine::Sprite* upper : {_corners[2], _corners[3]})
        if (upper != nullptr)
            upper->setVisible(full);

    // Read before the old bodies go, so that the new ones keep the tint.
    const engine::Color3B colour = _verticalBody != nullptr ? _verticalBody->getColor() : engine::Color3B(255, 255, 255);
    for (RectangleSprite* body : {_horizontalBody, _verticalBody})
        if (body != nullptr)
            removeChild(body, true);
    // Below the rounded bottom the fill has no height of its own (a negative one would draw
    // square corners outside the rounded ones). A full gauge is the whole panel: its bodies
    // stop halfway into the top corners, as the panel's own do, so that those round it off.
    const float wideHeight = full ? h - c : std::max(h * level - c, 0.0f);
    // At level 0.5 with h = 100 and c = 40, the tall body fills -50 to -10 between the lower
    // corners and the wide one -10 to 0, half the height.
    const float wideBottom = full ? c / 2 - h / 2 : c - h / 2;
    _horizontalBody = RectangleSprite::create(engine::Size(w, wideHeight));
    _verticalBody = RectangleSprite::create(engine::Size(w - c, full ? h : c));
    // Same order as the bodies in the loop below; the index advances before the null test so that
    // the pairs hold.
    const float bottoms[] = {wideBottom, -h / 2};
    int i = 0;
    for (RectangleSprite* body : {_horizontalBody, _verticalBody}) {
        const float bottom = bottoms[i++];
        if (body == nullptr)
            continue;
        body->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        body->setPosition(0.0f, bottom);
        body->setColor(colour);
        addChild(body);
    }
}
