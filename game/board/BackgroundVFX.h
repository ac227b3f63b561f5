#pragma once

#include <functional>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"

class RectangleSprite;

// The background effect behind a board: the scenes light it with a flash on a match or a level
// change and shade it with split colours that follow their progress. This base draws nothing.
class BackgroundVFX : public engine::Node {
public:
    ~BackgroundVFX() override;

    // Squares whose centre lies in the exclusion rectangle (the grid) are not made.
    virtual bool init(const engine::Rect& exclusion);
    // Squares below the split take the colour below, the others the colour above.
    virtual void setSplitColors(engine::Color3B below, engine::Color3B above, float splitY);
    // Starts a wave from (x, y) in the colour.
    virtual void flash(int shape, engine::Color3B colour, float x, float y);
    void update(float dt) override;

protected:
    BackgroundVFX() = default;

    // The layout's frame: the window in pixels when the layout was measured.
    static engine::Size frameSize();
    // A wave crosses a wide window in 1.5 s, a tall one in 1 s.
    static float waveSeconds();
    // Makes the matrix's squares (side 2.5 grid units on a pitch of two sides), each invisible
    // at opacity 0 and added as a child; `made` learns each square and whether it is one of the
    // dense squares (any but odd column and odd row). Returns the columns and rows.
    void makeSquares(const engine::Rect& exclusion, const std::function<void(RectangleSprite*, bool dense)>& made,
        int* columns, int* rows);
};
