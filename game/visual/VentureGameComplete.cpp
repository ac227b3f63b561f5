/*
 * Plays a success banner as five stages on one timer. update advances the timer, animate draws the
 * current stage, and endStage arms the timer for the next one before the stage number goes up. The
 * stages last 0.5, 0.2, 0.25, 0.2 and 0.25 seconds, 1.4 in total plus the frame time lost at each
 * end. Both rules sit under one clipping node and share its stencil, to which addRule adds a gap
 * per label.
 */
#include "game/visual/VentureGameComplete.h"

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BaseGameScene.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr float kWaitDuration = 0.5f;
constexpr float kRuleDuration = 0.2f;
constexpr float kSettleDuration = 0.25f;

}  // namespace

VentureGameComplete::~VentureGameComplete() = default;

bool VentureGameComplete::init(BaseGameScene* sceneIn, engine::Node* scoreNodeIn, engine::Label* messageNodeIn,
                               float scoreScaleIn)
{
    if (!engine::Node::init())
        return false;
    // Also clears the finished flag that a default timer starts with; with it set, update would
    // return at once.
    stageTimer.restart(kWaitDuration);
    stencil = engine::DrawNode::create(2.0f);
    clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    addChild(clip);
    scene = sceneIn;
    scoreNode = scoreNodeIn;
    messageNode = messageNodeIn;
    scoreScale = scoreScaleIn;
    // The lambda keeps a plain pointer, so the scene has to outlive the last shake.
    if (scene != nullptr)
        shakeScreen = [target = scene](int level) { target->shakeScreen(level); };
    return true;
}

void VentureGameComplete::update(float dt)
{
    // Run out after the last stage, which is never restarted.
    if (stageTimer.getFinishedFlag())
        return;
    stageTimer.update(dt);
    // Drawn before endStage, so a stage shows its final progress of 1 before the next one begins.
    animate(stageTimer.getProgress());
    if (stageTimer.isDone()) {
        endStage();
        ++stage;
    }
}

// Stages 0, 2 and 4 draw nothing. In stage 3 the rule uses the whole time and the score only the
// second half: p 0.75 passes 0.5 to elasticOut.
void VentureGameComplete::animate(float p)
{
    if (stage == 1 && messageRule != nullptr)
        messageRule->setScaleX(easeInQuadUnit(p));
    if (stage != 3)
        return;
    if (scoreRule != nullptr)
        scoreRule->setScaleX(easeInQuadUnit(p));
    // The score keeps the scale the scene gave it until half way.
    if (scoreNode != nullptr && p > 0.5f)
        scoreNode->setScale(static_cast<float>(elasticOut((p - 0.5f) * 2.0f)) * scoreScale);
}

void VentureGameComplete::endStage()
{
    switch (stage) {
    case 0:
        stageTimer.restart(kRuleDuration);
        if (messageNode != nullptr) {
            // The text has to be set before addRule, which measures the label to size the gap.
            messageNode->setString("success!");
            messageNode->setVisible(true);
            messageRule = addRule(messageNode);
        }
        break;
    case 1:
    case 3:
        if (shakeScreen)
            shakeScreen(kShakeLevel);
        stageTimer.restart(kSettleDuration);
        break;
    case 2:
        stageTimer.restart(kRuleDuration);
        if (scoreNode != nullptr)
            scoreRule = addRule(scoreNode);
        break;
    default:
        finished = true;
        break;
    }
}

RectangleSprite* VentureGameComplete::addRule(engine::Node* node)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float width = engine::Director::getInstance()->getWinSizeInPixels().width;
    RectangleSprite* rule = RectangleSprite::create({width, 2.0f * u});
    if (rule == nullptr)
        return nullptr;
    rule->setAnchorPoint({0.0f, 0.5f});
    rule->setPosition(0.0f, node->getPositionY());
    rule->setColor(node->getColor());
    rule->setOpacity(node->getOpacity());
    // With the anchor on the left edge, growing the x scale from 0 draws the rule from left to
    // right.
    rule->setScaleX(0.0f);
    clip->addChild(rule);
    // Leaves 4 units free on either side of the label at its present scale. With u 2, a label 200
    // wide and a window of 1000, the gap is 216 and runs from 392 to 608.
    const float gap = 8.0f * u + node->getContentSize().width * node->getScaleX();
    const float y = rule->getPositionY();
    stencil->drawSolidRect({width / 2.0f - gap / 2.0f, y - 2.0f * u}, {width / 2.0f + gap / 2.0f, y + 2.0f * u},
                           engine::Color4F::WHITE);
    return rule;
}
