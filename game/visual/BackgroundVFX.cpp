/*
 * Holds what the square matrices share: laying out the squares, restarting the wave, thinning on
 * slow devices and skipping the drawing walk when nothing shows. startMatrix must come first, as
 * it makes the squares and starts the frame rate watch. restartWave then opens the way for visit,
 * and hideDarkSquares closes it once no square is left visible.
 */
#include "game/visual/BackgroundVFX.h"

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/visual/RectangleSprite.h"

BackgroundVFX::~BackgroundVFX() = default;

bool BackgroundVFX::init(const engine::Rect&)
{
    return engine::Node::init();
}

void BackgroundVFX::setSplitColors(engine::Color3B, engine::Color3B, float) {}

void BackgroundVFX::flash(int, engine::Color3B, float, float) {}

void BackgroundVFX::update(float) {}

// Walking the matrix's thousand-odd hidden squares was the largest part of what a board at rest
// cost a frame. A square shown again raises its transform's flags, and the matrix raises its own
// here, so whatever moved meanwhile is placed anew on the next visit.
void BackgroundVFX::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_squaresShown) {
        _visitsMissed = true;
        return;
    }
    // A move of an ancestor while the squares were hidden went past them.
    if (_visitsMissed) {
        raiseTransformFlags();
        _visitsMissed = false;
    }
    engine::Node::visit(renderer, parentTransform, parentFlags);
}

void BackgroundVFX::hideDarkSquares()
{
    bool shown = false;
    for (engine::Node* square : getChildren()) {
        if (square->getOpacity() == 0)
            square->setVisible(false);
        // Read after the hiding above, so one square still lit is enough to keep the whole matrix
        // being visited.
        shown = shown || square->isVisible();
    }
    _squaresShown = shown;
}

engine::Size BackgroundVFX::frameSize()
{
    return LayoutMetrics::getInstance()->screenSize;
}

float BackgroundVFX::waveSeconds()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    return window.width > window.height ? 1.5f : 1.0f;
}

void BackgroundVFX::startMatrix(const engine::Rect& exclusion, const std::function<void(RectangleSprite*)>& made)
{
    _rateWatch.start();
    const float side = 2.5f * LayoutMetrics::getInstance()->gridUnit;
    const engine::Size frame = frameSize();
    // A frame 1000 wide with side 50 gives 10.5, cut to 10 columns, whose centres run from 50 to
    // 950. A side of 0 gives no squares instead of a division by zero.
    const int columns = side > 0.0f ? static_cast<int>(frame.width / side * 0.5f + 0.5f) : 0;
    const int rows = side > 0.0f ? static_cast<int>(frame.height / side * 0.5f + 0.5f) : 0;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const engine::Vec2 point(side + 2 * side * static_cast<float>(i), side + 2 * side * static_cast<float>(j));
            if (exclusion.containsPoint(point))
                continue;
            RectangleSprite* square = RectangleSprite::create(engine::Size(side, side));
            if (square == nullptr)
                continue;
            square->setPosition(point);
            square->setVisible(false);
            square->setOpacity(0);
            addChild(square);
            // Three squares of each 2 x 2 block go on the list, so a full 10 x 10 matrix thins to
            // 25.
            if (!(i % 2 == 1 && j % 2 == 1))
                _denseSquares.push_back(square);
            // Called last, so the receiver gets a square already placed, hidden and added.
            made(square);
        }
    _wave.setDuration(5.0f);
    _wave.finish();
    _centre = engine::Vec2(frame.width / 2, frame.height / 2);
    scheduleUpdate();
}

void BackgroundVFX::restartWave(float x, float y)
{
    _centre = engine::Vec2(x, y);
    // Only lets visit through again; no square is made visible here.
    _squaresShown = true;
    // Squares made visible after this call would undo the thinning, so a flash has to show them
    // before it.
    if (_rateWatch.isThinned())
        hideDenseSquares();
    _wave.setDuration(waveSeconds());
    _wave.reset();
}

void BackgroundVFX::watchFrameRate(float dt)
{
    // Thins at once, even in the middle of a wave; later waves are thinned by restartWave.
    if (_rateWatch.update(dt))
        hideDenseSquares();
}

void BackgroundVFX::hideDenseSquares()
{
    for (RectangleSprite* square : _denseSquares)
        square->setVisible(false);
}
