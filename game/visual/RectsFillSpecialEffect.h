#pragma once

#include <functional>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/visual/TileEffectNode.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// Fills a rectangle from both sides towards the middle, swells it taller, settles it at a target
// height and closes it into its vertical centre line. The phases last 0.25, 0.125, 0.25 and
// 0.25 s; on filled runs when the halves meet, on finished at the very end.
class RectsFillSpecialEffect : public TileEffectNode {
public:
    RectsFillSpecialEffect();
    ~RectsFillSpecialEffect() override;

    using engine::Node::init;
    // origin is the rectangle's lower-left corner in the parent. Either callback may be empty.
    bool init(const engine::Size& size, engine::Color3B colour, std::function<void()> onFilled,
        std::function<void()> onFinished, const engine::Vec2& origin, float targetHeight);
    void update(float dt) override;

private:
    RectangleSprite* _rightHalf = nullptr;
    RectangleSprite* _leftHalf = nullptr;
    RectangleSprite* _whole = nullptr;
    Timer _fill;
    Timer _swell;
    Timer _settle;
    Timer _close;
    float _targetScaleY = 1.0f;
    std::function<void()> _onFilled;
    std::function<void()> _onFinished;
};
