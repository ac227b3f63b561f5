// The banner that crosses the screen when a level is cleared: one or two full-width bands grow
// out from the middle, the text scales in over them, twelve short strokes burst from the band's
// corners, and after the hold everything shrinks back to nothing. The board steps it with its
// other tile effects and removes it once it is finished.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/board/TileEffectNode.h"
#include "game/visual/Timer.h"

namespace engine {
class DrawNode;
class Label;
}  // namespace engine

class LineTracer;
class RectangleSprite;

class LevelClearedEffect : public TileEffectNode {
public:
    static constexpr int kStartSound = 98;
    static constexpr int kReachEdgeSound = 99;
    static constexpr int kFinishSound = 100;
    static constexpr int kStrokeCount = 12;

    // The text is shown as given. The banner waits `delay` seconds, grows for 0.2 s and starts
    // to shrink `hold` seconds after the delay. A back band of the extra height shows behind
    // the front band when that height is above 0. Either callback may be empty, which also
    // silences its sound.
    LevelClearedEffect(const std::string& text, engine::Color3B frontColor, engine::Color3B backColor,
                       engine::Color3B textColor, std::function<void()> onShown, std::function<void()> onFinished,
                       float height, float extraHeight, float hold, float delay);
    ~LevelClearedEffect() override;

    void update(float dt) override;

    RectangleSprite* getFrontBand() const { return frontBand; }
    RectangleSprite* getBackBand() const { return backBand; }
    engine::Label* getLabel() const { return label; }
    engine::DrawNode* getDrawNode() const { return drawNode; }

private:
    void addStrokes(float width, float height, engine::Color3B frontColor);
    void grow(float dt);
    void shrink(float dt);
    void setBandScale(float scaleX);

    RectangleSprite* backBand = nullptr;
    RectangleSprite* frontBand = nullptr;
    engine::Label* label = nullptr;
    std::function<void()> onShown;
    std::function<void()> onFinished;
    Timer delayTimer;
    Timer growTimer;
    Timer holdTimer;
    Timer shrinkTimer;
    engine::DrawNode* drawNode = nullptr;
    std::vector<LineTracer*> tracers;
};
