/*
 * Draws a progress bar from three tinted rectangles of one size and shows progress by stretching
 * the fill sideways. init must succeed first: after a failure all three pointers are null and
 * setProgress does nothing.
 */
#include "game/visual/PowerUpProgress.h"

#include "game/app/LayoutMetrics.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr uint8_t kShadowOpacity = 89;
// The shadow falls to the right by this share of the bar's width, twice over.
constexpr float kShadowShift = 0.083f;

}  // namespace

PowerUpProgress::PowerUpProgress() = default;

PowerUpProgress::~PowerUpProgress() = default;

bool PowerUpProgress::init(float width)
{
    if (!engine::Node::init())
        return false;
    const float unit = LayoutMetrics::getInstance()->gridUnit;
    const engine::Size size(width, unit);
    _shadow = RectangleSprite::create(size);
    _base = RectangleSprite::create(size);
    _fill = RectangleSprite::create(size);
    if (_shadow == nullptr || _base == nullptr || _fill == nullptr) {
        _shadow = _base = _fill = nullptr;
        return false;
    }
    _shadow->setColor(engine::Color3B(0, 0, 0));
    _shadow->setOpacity(kShadowOpacity);
    // For a width of 100 the shadow lies 16.6 to the right and one bar thickness down.
    _shadow->setPosition(2 * kShadowShift * width, -unit);
    _base->setColor(engine::Color3B(255, 255, 255));
    // Pinned by its left edge to the bar's left end, so scaling moves only the right edge.
    _fill->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    _fill->setPosition(-width / 2, 0);
    _fill->setColor(engine::Color3B(0, 0, 0));
    _fill->setScaleX(0.0f);
    addChild(_shadow);
    addChild(_base);
    addChild(_fill);
    return true;
}

void PowerUpProgress::setProgress(float fraction)
{
    // The fraction is not clamped: 1.2 would run a fifth of the width past the right end.
    if (_fill != nullptr)
        _fill->setScaleX(fraction);
}
