// The short success display of the guided levels: after a wait the scene's message label reads
// "success!" and a rule of its colour grows across the screen behind it, the screen shakes,
// then the scene's score label pops in over a second rule and the screen shakes again. It moves
// and scales the scene's two labels without taking them over; the scene goes on once it is
// finished.
#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "game/visual/Timer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Label;
}  // namespace engine

class BaseGameScene;
class RectangleSprite;

class VentureGameComplete : public engine::Node {
public:
    static constexpr int kShakeLevel = 2;

    VentureGameComplete() = default;
    ~VentureGameComplete() override;

    using engine::Node::init;
    // scoreScale is the score label's full scale. The scene may be null (no shakes).
    virtual bool init(BaseGameScene* scene, engine::Node* scoreNode, engine::Label* messageNode, float scoreScale);

    void update(float dt) override;
    // A rule across the window at the node's height in its colour, with a gap cut for it.
    RectangleSprite* addRule(engine::Node* node);

    bool isFinished() const { return finished; }
    // 0 the wait, 1 the message's rule, 2 the settle, 3 the score's rule, 4 the last settle.
    int getStage() const { return stage; }
    engine::DrawNode* getStencil() const { return stencil; }
    RectangleSprite* getMessageRule() const { return messageRule; }
    RectangleSprite* getScoreRule() const { return scoreRule; }

    // How the banner shakes the screen: init points it at the scene's shakeScreen.
    std::function<void(int level)> shakeScreen;

private:
    void animate(float p);
    void endStage();

    Timer stageTimer;
    engine::DrawNode* stencil = nullptr;
    engine::ClippingNode* clip = nullptr;
    int stage = 0;
    RectangleSprite* messageRule = nullptr;
    RectangleSprite* scoreRule = nullptr;
    engine::Node* scoreNode = nullptr;
    float scoreScale = 1.0f;
    engine::Label* messageNode = nullptr;
    BaseGameScene* scene = nullptr;
    bool finished = false;
};
