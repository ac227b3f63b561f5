/*
 * Stretches one bar from nothing along a single axis, then shrinks it away towards the end it grew
 * to. The constructor works out two anchor and position pairs that describe the same full-size
 * bar, one pinned at the near edge and one at the far edge. update() runs the growing timer first,
 * moves the bar to the second pair when that ends, and then runs the shrinking timer, whose end
 * sets finished.
 */
#include "game/visual/CurveFillEffect.h"

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

CurveFillEffect::CurveFillEffect(int direction, const engine::Size& size, engine::Color3B colour, float x, float y,
    float duration)
    : _horizontal(direction < 2)
{
    // Stays true if the bar cannot be created, so an effect with nothing to draw already counts as
    // over.
    finished = true;
    _bar = RectangleSprite::create(size);
    if (_bar == nullptr)
        return;
    _bar->setColor(colour);
    switch (direction) {
    case 0:
        _firstAnchor = engine::Vec2(0.0f, 0.5f);
        _secondAnchor = engine::Vec2(1.0f, 0.5f);
        // With x = 100 and a width of 40, both pairs cover 100 to 140.
        _secondPosition = engine::Vec2(x + size.width, y);
        break;
    case 1:
        _firstAnchor = engine::Vec2(1.0f, 0.5f);
        _secondAnchor = engine::Vec2(0.0f, 0.5f);
        _secondPosition = engine::Vec2(x - size.width, y);
        break;
    case 2:
        _firstAnchor = engine::Vec2(0.5f, 0.0f);
        _secondAnchor = engine::Vec2(0.5f, 1.0f);
        _secondPosition = engine::Vec2(x, y + size.height);
        break;
    default:
        _firstAnchor = engine::Vec2(0.5f, 1.0f);
        _secondAnchor = engine::Vec2(0.5f, 0.0f);
        _secondPosition = engine::Vec2(x, y - size.height);
        break;
    }
    _bar->setAnchorPoint(_firstAnchor);
    _bar->setPosition(x, y);
    addChild(_bar);
    _grow.setDuration(duration);
    _grow.reset();
    _shrink.setDuration(duration);
    // Starts as done, so update() skips the shrinking until the growing ends.
    _shrink.finish();
    finished = false;
}

CurveFillEffect::~CurveFillEffect() = default;

bool CurveFillEffect::init()
{
    return engine::Node::init();
}

void CurveFillEffect::update(float dt)
{
    if (_bar == nullptr)
        return;
    float scale = 0.0f;
    if (!_grow.isDone()) {
        _grow.update(dt);
        if (_grow.isDone()) {
            _shrink.reset();
            // The bar now hangs from its far edge, so the drawn bar does not jump.
            _bar->setAnchorPoint(_secondAnchor);
            _bar->setPosition(_secondPosition);
        }
        scale = easeInQuadUnit(_grow.getProgress());
    }
    // Also runs in the frame that ends the growing, with the same dt, and its scale replaces the
    // one above.
    if (!_shrink.isDone()) {
        _shrink.update(dt);
        if (_shrink.isDone())
            finished = true;
        scale = 1.0f - easeInQuadUnit(_shrink.getProgress());
    }
    if (_horizontal)
        _bar->setScaleX(scale);
    else
        _bar->setScaleY(scale);
}
