/*
 * Runs a rectangle animation in four phases, each with its own timer. init builds two halves and a
 * whole, and update advances the first phase that is not done, so one call works on one phase and
 * the next begins with the following call. The halves are shown during the fill; the whole then
 * takes their place for the other three phases.
 */
#include "game/visual/RectsFillSpecialEffect.h"

#include <utility>

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

// The timers count in half seconds of their own: each update steps them by twice its time.
constexpr float kTimeScale = 2.0f;

}  // namespace

RectsFillSpecialEffect::RectsFillSpecialEffect()
{
    finished = false;
}

RectsFillSpecialEffect::~RectsFillSpecialEffect() = default;

bool RectsFillSpecialEffect::init(const engine::Size& size, engine::Color3B colour, std::function<void()> onFilled,
    std::function<void()> onFinished, const engine::Vec2& origin, float targetHeight)
{
    if (!engine::Node::init())
        return false;
    const engine::Size half(size.width * 0.5f, size.height);
    _leftHalf = RectangleSprite::create(half);
    _rightHalf = RectangleSprite::create(half);
    _whole = RectangleSprite::create(size);
    if (_leftHalf == nullptr || _rightHalf == nullptr || _whole == nullptr) {
        _leftHalf = _rightHalf = _whole = nullptr;
        return false;
    }
    // Each half is pinned at its outer edge, so widening it moves the inner edge towards the
    // middle.
    _leftHalf->setAnchorPoint(engine::Vec2(0, 0));
    _leftHalf->setPosition(origin);
    _rightHalf->setAnchorPoint(engine::Vec2(1, 0));
    _rightHalf->setPosition(origin + engine::Vec2(size.width, 0));
    _whole->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _whole->setPosition(origin + engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    _whole->setVisible(false);
    for (RectangleSprite* part : {_leftHalf, _rightHalf, _whole}) {
        part->setColor(colour);
        addChild(part);
    }
    // A height of 200 with a target of 150 gives 0.75; a height of zero falls back to 1 instead of
    // dividing by it.
    _targetScaleY = size.height > 0.0f ? targetHeight / size.height : 1.0f;
    _fill.setDuration(0.5f);
    _swell.setDuration(0.25f);
    _settle.setDuration(0.5f);
    _close.setDuration(0.5f);
    for (Timer* timer : {&_fill, &_swell, &_settle, &_close})
        timer->reset();
    _onFilled = std::move(onFilled);
    _onFinished = std::move(onFinished);
    return true;
}

void RectsFillSpecialEffect::update(float dt)
{
    if (_whole == nullptr)
        return;
    const float step = kTimeScale * dt;
    if (!_fill.isDone()) {
        _fill.update(step);
        const float e = easeOutQuadUnit(_fill.getProgress());
        _leftHalf->setScaleX(e);
        _rightHalf->setScaleX(e);
        if (_fill.isDone()) {
            // The swap comes before the callback, which finds the whole already visible.
            _whole->setVisible(true);
            _leftHalf->setVisible(false);
            _rightHalf->setVisible(false);
            if (_onFilled)
                _onFilled();
        }
    } else if (!_swell.isDone()) {
        _swell.update(step);
        _whole->setScaleY(1.0f + 0.25f * easeOutQuadUnit(_swell.getProgress()));
    } else if (!_settle.isDone()) {
        _settle.update(step);
        const float e = easeOutQuadUnit(_settle.getProgress());
        // Starts from 1.25, where the swell ends, so the two phases' constants must change
        // together. With a target of 0.75 the scale is 1.0 when e is 0.5.
        _whole->setScaleY(_targetScaleY + (1.25f - _targetScaleY) * (1.0f - e));
    } else if (!_close.isDone()) {
        _close.update(step);
        _whole->setScaleX(1.0f - easeOutQuadUnit(_close.getProgress()));
        if (_close.isDone()) {
            if (_onFinished)
                _onFinished();
            // Written after the callback returns, so the callback must not destroy this effect,
            // and it still reads finished as false.
            finished = true;
        }
    }
}
