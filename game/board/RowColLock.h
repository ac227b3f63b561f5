#pragma once

#include "engine/scene/Node.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace engine {
class Sprite;
}

// The lock marker at one end of a row or column that cannot move. Shown, it slides out from the
// grid's edge, overshoots and settles; the first marker of a burst to settle clicks.
class RowColLock : public engine::Node {
public:
    // side is -1 before the line and 1 after it; index is the row or column number.
    RowColLock(bool row, int side, int index, float scale, float gridX, float gridY, float tileSize, float gap);
    ~RowColLock() override;

    // Only a change of visibility does anything: a marker already shown keeps sliding or resting.
    void setShown(bool shown);
    void update(float dt) override;

    static constexpr int kSettleSound = 70;

private:
    Timer _slide;
    PointTween _path;
    engine::Sprite* _marker = nullptr;
};
