// A horizontal progress bar of thick rounded segments drawn into the owner's DrawNode around
// this node's position: a dark track, the filled part and, while the fill animates, where it is
// heading. It pops in, shrinks away, and fills with a sound. The owner calls update every frame.
#pragma once

#include <functional>

#include "engine/base/Rect.h"
#include "engine/scene/Node.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace engine {
class DrawNode;
}

class FillUpBarNode : public engine::Node {
public:
    static constexpr int kFillLoopSound = 109;
    static constexpr int kFillFinishSound = 110;

    // What the last update drew, for the owner's and the tests' eyes.
    struct Drawn {
        float length = 0.0f;
        float fill = 0.0f;
        bool targetPart = false;
    };

    // The draw node is not retained: it must outlive the bar. `spare` is not used.
    FillUpBarNode(engine::Color3B fillColor, engine::Color3B targetColor, engine::DrawNode* drawNode, float width,
                  float spare);
    ~FillUpBarNode() override;

    void setTargetFill(float fraction) { targetFill = fraction; }
    void animateToTarget();
    // An empty callback keeps the one given before.
    void appear(std::function<void()> onDone);
    void disappear(std::function<void()> onDone);
    // Calls onDone once, from update, half a second from now; a later call restarts the wait.
    void startTimer(std::function<void()> onDone);
    void update(float dt) override;

    float getTargetFill() const { return targetFill; }
    float getShownFill() const { return shownFill; }
    const Drawn& getDrawn() const { return drawn; }
    // The most the track covers around the bar's position, round ends and pop-in included, in
    // the parent's space.
    engine::Rect getTrackBox() const;

private:
    float trackRadius() const;
    float scaleFactor(float dt);
    void stepFill(float dt);
    void drawBar(float length, float fill);

    engine::DrawNode* drawNode = nullptr;
    FloatTween scaleTween;
    Timer appearTimer;
    Timer hideTimer;
    Timer delayTimer;
    float width = 0.0f;
    FloatTween fillTween;
    Timer fillTimer;
    engine::Color3B fillColor;
    engine::Color3B targetColor;
    float targetFill = 0.0f;
    float shownFill = 0.0f;
    float unit = 0.0f;
    bool loopPlaying = false;
    Drawn drawn;
};
