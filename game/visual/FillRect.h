#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/SkinType.h"
#include "game/visual/Timer.h"

class ClipSprite;

namespace engine {
class Sprite;
}

// One box of a row of progress boxes: a faint outline in the skin's background colour, a solid
// fill shown on demand, and a progress overlay revealed in proportion to a fill amount. It pops in
// with an overshoot and switches between a lit and an unlit look. It needs "gameplay-common.plist"
// in the sprite-frame cache.
class FillRect : public engine::Node {
public:
    FillRect();
    ~FillRect() override;

    using engine::Node::init;

    // False, with a log line, when its pictures cannot be found.
    virtual bool init(SkinType skin, bool square, float height);
    void update(float dt) override;
    // The outline's own size, unscaled.
    const engine::Size& getContentSize() const override;
    // The box manages its pictures' opacities itself (see setLit).
    void setOpacity(uint8_t opacity) override;

    // Shrinks the box to nothing and pops it in after the delay; returns the pop's length.
    float popIn(float delay, float duration);
    bool isPopInDone() const;
    void setFillAmount(float fraction);
    void setLit(bool lit);
    void showFill();
    void hideFill();
    void incrementCount() { ++count; }
    void decrementCount() { --count; }
    engine::Size getScaledSize() const;
    engine::Vec2 getOrigin() const { return engine::Vec2(0, 0); }

    // Kept for the owner, which also reads and resets it directly.
    int count = 0;

private:
    ClipSprite* _progress = nullptr;
    engine::Sprite* _outline = nullptr;
    engine::Sprite* _fill = nullptr;
    float _width = 0.0f;
    float _height = 0.0f;
    float _scale = 1.0f;
    PhaseTimer _popIn;
    Timer _delay;
    engine::Color3B _litColour;
    engine::Color3B _unlitColour;
};
