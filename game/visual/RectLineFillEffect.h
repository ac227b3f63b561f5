#pragma once

#include <array>
#include <functional>

#include "engine/base/Color3B.h"
#include "game/visual/TileEffectNode.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// A line of fixed thickness that travels an L-shaped path from (x0, y0) along the horizontal leg
// and then the vertical leg to (x1, y1), and is then wiped away in the same order, like a short
// snake. With the corner flag it pauses at the corner on the way in and on the way out. The
// callbacks learn the id when the line reaches the end and when it has gone.
class RectLineFillEffect : public TileEffectNode {
public:
    RectLineFillEffect(engine::Color3B colour, int id, std::function<void(int)> onReached,
        std::function<void(int)> onFinished, bool corner, float x0, float y0, float x1, float y1, float thickness,
        float opacity, float duration);
    ~RectLineFillEffect() override;

    bool init() override;
    void update(float dt) override;

private:
    // Draw horizontal, draw vertical, wipe horizontal, wipe vertical, then the two corner pauses.
    enum Stage { kDrawAcross, kDrawUp, kWipeAcross, kWipeUp, kPauseIn, kPauseOut, kStageCount };

    Timer& timer(Stage stage) { return _timers[static_cast<std::size_t>(stage)]; }

    RectangleSprite* _growHorizontal = nullptr;
    RectangleSprite* _growVertical = nullptr;
    RectangleSprite* _wipeHorizontal = nullptr;
    RectangleSprite* _wipeVertical = nullptr;
    std::array<Timer, kStageCount> _timers;
    int _id = 0;
    bool _cornerPauses = false;
    std::function<void(int)> _onReached;
    std::function<void(int)> _onFinished;
};
