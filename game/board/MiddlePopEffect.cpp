/*
 * Scales a coloured child square by a pop timer, while a second timer limits how long the pop
 * repeats. Each update advances the pop first, then the window, and sets the scale last.
 */
#include "game/board/MiddlePopEffect.h"

#include "game/visual/RectangleSprite.h"

MiddlePopEffect::MiddlePopEffect(bool, const engine::Size& size, engine::Color3B colour, bool, float x, float y,
    float anchorX, float anchorY, float, float, float duration, float repeatWindow)
{
    // Stays true when the square can't be created, so such an effect is over from the start.
    finished = true;
    _square = RectangleSprite::create(size);
    if (_square == nullptr)
        return;
    _square->setColor(colour);
    _square->setAnchorPoint(engine::Vec2(anchorX, anchorY));
    _square->setPosition(x, y);
    addChild(_square);
    _pop.setThreePhasesSplit(duration, 1.0f, 2.0f, 0.5f, 1.0f);
    if (repeatWindow != 0.0f) {
        _repeat.setDuration(repeatWindow);
        // Finished at once so that update doesn't run the window down during the first pop; the
        // reset at that pop's end starts it.
        _repeat.finish();
        _repeatArmed = true;
    }
    finished = false;
}

MiddlePopEffect::~MiddlePopEffect() = default;

bool MiddlePopEffect::init()
{
    return engine::Node::init();
}

void MiddlePopEffect::update(float dt)
{
    if (_square == nullptr)
        return;
    if (!_pop.isDone()) {
        _pop.update(dt);
        if (_pop.isDone()) {
            if (_repeatArmed) {
                // The window opens when the first pop ends and is not restarted by later ones.
                if (_repeat.isDone())
                    _repeat.reset();
                _pop.reset();
            } else {
                finished = true;
            }
        }
    }
    if (!_repeat.isDone()) {
        _repeat.update(dt);
        // The pop was handled above, so when both timers end in the same update, one more pop
        // still plays.
        if (_repeat.isDone())
            _repeatArmed = false;
    }
    _square->setScale(_pop.getValue());
}
