#pragma once

#include <array>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/board/TileEffectNode.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// A blocked tile being cleared: thin bars shoot from the tile along its row and/or column to the
// grid's edges, retract into the edges (the impact, when the board may shake) and then swell and
// vanish. Orientation 0 shows the row bars, 1 the column bars, anything else both.
class TileBlockedClearNode : public TileEffectNode {
public:
    // Null when a bar cannot be made. Plays the clear sound unless another did this frame.
    static TileBlockedClearNode* create(int orientation, int row, int column, int, int gridSize,
        engine::Color3B colour, float tileSize, float inset, float duration);

    ~TileBlockedClearNode() override;

    bool init() override;
    void update(float dt) override;

    // Set once, when the bars have retracted; the board reads and clears it after each update.
    bool impact = false;

private:
    // The bars by their direction from the tile: right, left, up, down.
    enum Bar { kRight, kLeft, kUp, kDown, kBarCount };

    TileBlockedClearNode(int orientation, int row, int column, int gridSize, engine::Color3B colour, float tileSize,
        float inset, float duration);
    static bool isRowBar(int bar) { return bar == kRight || bar == kLeft; }
    void setLengthScale(int bar, float scale);
    void setCrossScale(int bar, float scale);

    int _row = 0;
    int _column = 0;
    std::array<RectangleSprite*, kBarCount> _bars{};
    std::array<engine::Vec2, kBarCount> _farEnds{};
    std::array<float, kBarCount> _endRatios{};
    float _initialCrossScale = 0.0f;
    float _finalCrossScale = 0.25f;
    int _phase = 1;
    Timer _phaseTimer;
};
