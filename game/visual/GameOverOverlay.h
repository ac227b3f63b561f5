// The end-of-run display over the board: three thin rules across the screen, each broken
// around a piece of the result (the rank title and badge, the score, a line of text), coming
// in one after another with their sounds. It moves and scales nodes the scene owns without
// taking them over; the scene polls isFinished before it opens its results.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/KeepClearAreas.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/board/GameMode.h"
#include "game/visual/Timer.h"

namespace engine {
class DrawNode;
class Label;
}  // namespace engine

class RectangleSprite;

class GameOverOverlay : public engine::Node, public KeepClearAreas {
public:
    static constexpr int kBeginSound = 22;
    static constexpr int kFinishSound = 23;
    static constexpr int kLineSound = 24;
    static constexpr int kTempoTrackFinishSound = 129;
    static constexpr float kStageDuration = 0.25f;

    GameOverOverlay() = default;
    ~GameOverOverlay() override;

    using engine::Node::init;
    // areaHeight is the height of the visible area above the anchor node, which the rows are
    // laid out in; the extra gap width widens the score's gap to the right. Badge nodes may be
    // null; the extra node is only used when useExtraNode is set.
    virtual bool init(GameMode mode, TempoMode tempoMode, engine::Node* scoreNode, float scoreScale, float areaHeight,
                      float extraGapWidth, const std::string& text, const std::string& rankTitle,
                      engine::Node* extraNode, bool useExtraNode, engine::Node* anchorNode, engine::Node* badgeNode,
                      engine::Node* badgeFrameNode);

    void update(float dt) override;

    bool isFinished() const { return finished; }
    // Its rows as they stand once grown in (rules, words, score and badge), from the first
    // frame on: what passes over the screen keeps clear of them while they grow.
    std::vector<engine::Rect> getKeepClearAreas() const override;
    bool placesNode(const engine::Node* node) const override;
    int getStage() const { return stage; }

    // The parts, for the scene's layout and for tests.
    engine::DrawNode* getStencil() const { return stencil; }
    RectangleSprite* getRankRule() const { return rankRule; }
    RectangleSprite* getScoreRule() const { return scoreRule; }
    RectangleSprite* getTextRule() const { return textRule; }
    engine::Label* getRankLabel() const { return rankLabel; }
    engine::Label* getTextLabel() const { return textLabel; }

private:
    engine::Label* addLabel(const std::string& text, float fontSize, int z, engine::Vec2 at);
    RectangleSprite* addRule(float x, float y, bool black);
    void cutGap(float centreX, float centreY, float width, float height);
    void animateStage(float p);

    bool finished = false;
    GameMode mode = GameMode::classic;
    TempoMode tempoMode = TempoMode::infinite;
    engine::Node* scoreNode = nullptr;
    float scoreScale = 1.0f;
    engine::Node* container = nullptr;
    engine::DrawNode* stencil = nullptr;
    engine::Node* clip = nullptr;
    int stage = 0;
    RectangleSprite* scoreRule = nullptr;
    RectangleSprite* rankRule = nullptr;
    engine::Label* rankLabel = nullptr;
    engine::Label* textLabel = nullptr;
    RectangleSprite* textRule = nullptr;
    engine::Node* badgeNode = nullptr;
    engine::Node* badgeFrameNode = nullptr;
    Timer stageTimer;
};
