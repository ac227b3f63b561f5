#pragma once

#include <functional>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/board/TileEffectNode.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// A coloured bar over a cleared run of a row or a column: it sweeps in along the run, thins, and
// sweeps out towards the run's middle, clipped to an outline whose ends follow the tiles at the
// run's ends (cut square, pulled in, or slanted either way). The callback runs once at the end.
class TileClearNode : public TileEffectNode {
public:
    // (x, y) is the middle of the run's start edge; null when the bar cannot be made.
    static TileClearNode* create(int vertical, const engine::Size& size, engine::Color3B colour, int startType,
        int endType, bool delayed, std::function<void()> onFinished, float x, float y, float anchorX, float anchorY,
        float cut, float crossEndScale, float duration);

    ~TileClearNode() override;

    bool init() override;
    void update(float dt) override;

    // The outline's corners in drawing order, for the given run (a row when vertical is 0).
    static void clipCorners(int vertical, const engine::Size& size, int startType, int endType, float x, float y,
        float cut, engine::Vec2 corners[4]);

private:
    TileClearNode(int vertical, const engine::Size& size, engine::Color3B colour, int startType, int endType,
        bool delayed, std::function<void()> onFinished, float x, float y, float anchorX, float anchorY, float cut,
        float crossEndScale, float duration);
    void buildClipStencil(const engine::Size& size, int startType, int endType, float x, float y, float cut);
    void setLengthScale(float scale);
    void setCrossScale(float scale);

    RectangleSprite* _bar = nullptr;
    int _vertical = 0;
    engine::Vec2 _middle;
    float _crossEndScale = 1.0f;
    int _phase = 0;
    Timer _phaseTimer;
    Timer _delay;
    std::function<void()> _onFinished;
};
