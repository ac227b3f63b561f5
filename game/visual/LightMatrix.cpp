/*
 * Lights a grid of squares according to their distance from a wave's centre. A flash recolours and
 * shows the squares and restarts the wave; update then sets each opacity from the ring while the
 * wave runs, and afterwards scales it down frame by frame. _fading links the two stages: each wave
 * frame sets it, and the fade clears it when no square is lit.
 */
#include "game/visual/LightMatrix.h"

#include <algorithm>
#include <cmath>

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

LightMatrix::LightMatrix() = default;

LightMatrix::~LightMatrix() = default;

bool LightMatrix::init(const engine::Rect& exclusion)
{
    if (!engine::Node::init())
        return false;
    startMatrix(exclusion, [this](RectangleSprite* square) { _squares.push_back(square); });
    return true;
}

void LightMatrix::setSplitColors(engine::Color3B below, engine::Color3B above, float splitY)
{
    for (RectangleSprite* square : _squares)
        square->setColor(square->getPositionY() < splitY ? below : above);
}

void LightMatrix::flash(int, engine::Color3B colour, float x, float y)
{
    for (RectangleSprite* square : _squares) {
        square->setColor(colour);
        // The end of the last fade may have hidden the squares, so they have to be shown again.
        square->setVisible(true);
    }
    restartWave(x, y);
}

void LightMatrix::update(float dt)
{
    watchFrameRate(dt);
    if (!_wave.isDone()) {
        _wave.update(dt);
        const float reach = easeOutQuadUnit(_wave.getProgress());
        const engine::Size frame = frameSize();
        const float span = std::max(frame.width, frame.height);
        // A bright ring half the span wide whose radius grows from 0 to the span.
        for (RectangleSprite* square : _squares) {
            const float d = square->getPosition().distance(_centre);
            // With a span of 800 and a reach of 0.5 the ring lies at 400: a square there has f = 0
            // and is brightest, one at 600 has f = 0.5, and one at 800 is dark.
            const float f = std::clamp(std::fabs(d - reach * span) / (span / 2), 0.0f, 1.0f);
            const int opacity = static_cast<int>((1.0f - easeOutCubicUnit(f)) * 255.0f);
            square->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
        }
        _fading = true;
        return;
    }
    // Once every square is dark, nothing changes until the next wave: a board at rest skips the
    // pass over them.
    if (!_fading)
        return;
    // The cut to a whole number is what lets the fade end: at dt = 0.02 an opacity of 200 becomes
    // 197, and 1 becomes 0. For a dt so long that this factor turns negative, the clamp gives 0.
    const float keep = 1.0f - 0.75f * dt;
    bool lit = false;
    for (RectangleSprite* square : _squares) {
        const uint8_t opacity = square->getOpacity();
        if (opacity == 0)
            continue;
        const auto faded = static_cast<uint8_t>(std::clamp(static_cast<int>(keep * opacity), 0, 255));
        square->setOpacity(faded);
        lit = lit || faded > 0;
    }
    _fading = lit;
    if (!_fading)
        hideDarkSquares();
}
