#pragma once

#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "game/visual/FrameRateWatch.h"
#include "game/visual/Timer.h"

class RectangleSprite;

// The background effect behind a board: the scenes light it with a flash on a match or a level
// change and shade it with split colours that follow their progress. This base draws nothing.
class BackgroundVFX : public engine::Node {
public:
    ~BackgroundVFX() override;

    using engine::Node::init;

    // Squares whose centre lies in the exclusion rectangle (the grid) are not made.
    virtual bool init(const engine::Rect& exclusion);
    // Squares below the split take the colour below, the others the colour above.
    virtual void setSplitColors(engine::Color3B below, engine::Color3B above, float splitY);
    // Starts a wave from (x, y) in the colour.
    virtual void flash(int shape, engine::Color3B colour, float x, float y);
    void update(float dt) override;
    // Nothing to visit while every square is hidden.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;
    using engine::Node::visit;

protected:
    BackgroundVFX() = default;

    // The layout's frame: the window in pixels when the layout was measured.
    static engine::Size frameSize();
    // A wave crosses a wide window in 1.5 s, a tall one in 1 s.
    static float waveSeconds();
    // Sets a matrix up: makes its squares (side 2.5 grid units on a pitch of two sides), each
    // invisible at opacity 0 and added as a child, `made` learning each square; starts the frame
    // rate watch and the update, with no wave running and the centre mid-screen.
    void startMatrix(const engine::Rect& exclusion, const std::function<void(RectangleSprite*)>& made);
    // The part of a flash every matrix shares: the wave restarts from (x, y), and a device found
    // too slow keeps only every other square.
    void restartWave(float x, float y);
    // Thins the squares once the frame rate watch finds the device too slow.
    void watchFrameRate(float dt);
    // Once a wave has died away: hides every square left at opacity 0, which draws nothing, until
    // the next flash shows them again.
    void hideDarkSquares();

    Timer _wave;
    engine::Vec2 _centre;

private:
    void hideDenseSquares();

    FrameRateWatch _rateWatch;
    bool _squaresShown = false;  // some square may be visible: from a flash until hideDarkSquares
    bool _visitsMissed = true;   // visits skipped while every square was hidden
    // Any square but those in an odd column and an odd row.
    std::vector<RectangleSprite*> _denseSquares;
};
