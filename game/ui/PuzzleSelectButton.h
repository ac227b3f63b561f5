// The box of one puzzle in a pack's grid: locked (faint lock, not pressable), open, or completed
// (check mark and a star line per star past the first). A status that changed since the pack was
// last shown is revealed after the box's turn: it pops, then takes the new look.
#pragma once

#include "game/ui/SimpleButton.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace engine {
class Sprite;
}

class PuzzleSelectButton : public SimpleButton {
public:
    static constexpr int kLocked = 0;
    static constexpr int kOpen = 1;
    static constexpr int kCompleted = 2;

    ~PuzzleSelectButton() override;

    bool init(const engine::Size& size, const engine::Size& touchSize, int shownStatus, int status, int delaySteps,
              bool extraOutline, engine::Color3B colour, float period, engine::Color3B lineColor1,
              engine::Color3B lineColor2, engine::Color3B lineColor3, engine::Color3B fillColor, int touchPriority,
              bool swallowTouches, Callback onRelease, int index, int stars, bool selected);

    void createSprites() override;
    void update(float dt) override;
    void startReveal();
    void cancelPress();

    int getIndex() const { return index; }
    int getShownStatus() const { return shownStatus; }
    engine::Node* getCompletedNode() const { return completedNode; }
    engine::Sprite* getLockSprite() const { return lockSprite; }

private:
    void showStatus();

    int index = 0;
    int stars = 0;
    int shownStatus = 0;
    int status = 0;
    int delaySteps = 0;
    bool extraOutline = false;
    bool selected = false;
    engine::Color3B lineColor1{0, 0, 0};
    engine::Color3B lineColor2{0, 0, 0};
    engine::Color3B lineColor3{0, 0, 0};
    engine::Color3B fillColor{0, 0, 0};
    Timer revealTimer;
    FloatTween popTween;
    engine::Node* completedNode = nullptr;
    engine::Sprite* lockSprite = nullptr;
};
