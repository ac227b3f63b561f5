/*
 * Lays out three horizontal rules carrying a rank title, a score and a line of text, and brings
 * these rows in one at a time. init() puts the parts at their final positions with the animated
 * ones of its own at zero scale, and cuts holes in an inverted stencil so that the rules break
 * around their contents. update() then runs one timer through three stages, and animateStage()
 * turns its progress into scales: rank and badge, then score, then text. The score and badge nodes
 * are kept as plain pointers, so they have to stay alive while the overlay is in use.
 */
#include "game/visual/GameOverOverlay.h"

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/ui/CoveredArea.h"
#include "game/ui/UISound.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr int kContainerZ = 109;
constexpr int kRankLabelZ = 1001;
constexpr int kTextLabelZ = 9999;
constexpr uint8_t kTextOpacity = 191;
// The badge's box is the font size scaled as the rank badge art is drawn.
constexpr float kBadgeScale = 1.3f * 0.85f;

float elastic(float x)
{
    return static_cast<float>(elasticOut(x));
}

// A rule grows from its left end over the second half of its stage.
float ruleScale(float p)
{
    // At p = 0.75 the rule is halfway through its own growth, which eases to a scale of 0.25.
    return p > 0.5f ? easeInQuadUnit((p - 0.5f) * 2.0f) : 0.0f;
}

}  // namespace

GameOverOverlay::~GameOverOverlay() = default;

bool GameOverOverlay::init(GameMode modeIn, TempoMode tempoModeIn, engine::Node* scoreNodeIn, float scoreScaleIn,
                           float areaHeight, float extraGapWidth, const std::string& text,
                           const std::string& rankTitle, engine::Node* extraNode, bool useExtraNode,
                           engine::Node* anchorNode, engine::Node* badgeNodeIn, engine::Node* badgeFrameNodeIn)
{
    if (!engine::Node::init())
        return false;
    stageTimer.restart(kStageDuration);
    stage = 0;
    mode = modeIn;
    tempoMode = tempoModeIn;
    scoreNode = scoreNodeIn;
    scoreScale = scoreScaleIn;
    badgeNode = badgeNodeIn;
    badgeFrameNode = badgeFrameNodeIn;

    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float w = window.width;
    const LayoutMetrics* metrics = LayoutMetrics::getInstance();
    const float u = metrics->gridUnit;
    const float tile = metrics->getTileSize(4);
    const float fontSize = tile * 0.3f;
    // The 2u taken off here is the same 2u that lifts base, so base + available lands on the top
    // of the area less the inset.
    const float available = areaHeight - IOSUtilities::getTopSafeAreaInset() - 2.0f * u;
    const engine::Vec2 anchor = anchorNode != nullptr ? anchorNode->getPosition() : engine::Vec2::ZERO;
    // Four rows from the base up (5 %, 25 %, 40 %, 30 % of the height); the first stays empty.
    const float base = anchor.y + 2.0f * u;
    // Each factor is the middle of a row: 0.05 + 0.25 / 2 = 0.175, then 0.3 + 0.4 / 2 = 0.5, then
    // 0.7 + 0.3 / 2 = 0.85.
    const float textY = base + 0.175f * available;
    const float scoreY = base + 0.5f * available;
    const float rankY = base + 0.85f * available;

    container = engine::Node::create();
    addChild(container, kContainerZ);
    stencil = engine::DrawNode::create(2.0f);
    auto* clipping = engine::ClippingNode::create(stencil);
    // Inverted, the node draws its children everywhere except where the stencil has been painted,
    // so painting a rectangle removes a piece of a rule.
    clipping->setInverted(true);
    clip = clipping;
    container->addChild(clip);

    textLabel = addLabel(text, fontSize, kTextLabelZ, {w * 0.5f, textY});
    if (textLabel != nullptr) {
        textLabel->setOpacity(kTextOpacity);
        textLabel->setScale(0.0f);
    }

    if (scoreNode != nullptr) {
        scoreNode->setPosition(w * 0.5f, scoreY);
        scoreNode->setScale(0.0f);
    }
    scoreRule = addRule(anchor.x, scoreY, false);
    // Uses the scale the score will end at, because the node itself has just been set to zero.
    const float scoreWidth = scoreNode != nullptr ? scoreNode->getContentSize().width * scoreScale : 0.0f;
    // With a gap of 200 and an extra 40, the centre moves right by 20 and the width becomes 240.
    // The left edge stays 100 from the middle and the right edge moves out to 140.
    const float scoreGap = scoreWidth + 0.3f * tile;
    // The extra width goes to the right only: the scene keeps something beside the score.
    cutGap(w * 0.5f + extraGapWidth * 0.5f, scoreY, scoreGap + extraGapWidth, 4.0f * u);

    textRule = addRule(0.0f, textY, true);
    textRule->setOpacity(kTextOpacity);
    // Tempo mode hides the text label below, so this gap has a fixed width instead of one measured
    // from the text. In zen the rule stays unbroken here.
    if (mode == GameMode::tempo && tempoMode != TempoMode::zen)
        cutGap(w * 0.5f, textY, 2.5f * tile, 8.0f * u);
    // A hidden label needs no gap. A visible one is measured by its content size, which its zero
    // scale does not affect, and it ends at scale 1.
    if (textLabel != nullptr) {
        if (text.empty() || mode == GameMode::tempo)
            textLabel->setVisible(false);
        else
            cutGap(w * 0.5f, textY, textLabel->getContentSize().width + 0.3f * tile, 4.0f * u);
    }

    rankLabel = addLabel(rankTitle, fontSize, kRankLabelZ, {w * 0.5f, rankY});
    rankRule = addRule(0.0f, rankY, true);
    if (rankLabel != nullptr) {
        // Has to come before the scale is set to zero: this width includes the label's current
        // scale and would otherwise shrink to the margin alone.
        cutGap(w * 0.5f, rankY, rankLabel->getContentSize().width * rankLabel->getScaleX() + 0.3f * tile, 4.0f * u);
        rankLabel->setScale(0.0f);
    }

    if (useExtraNode && extraNode != nullptr) {
        const engine::Vec2 at = extraNode->getPosition();
        const engine::Size size = extraNode->getContentSize();
        // The hole is centred on the node's position at its unscaled size, which fits a node
        // anchored at its middle.
        cutGap(at.x, at.y, size.width, size.height);
        extraNode->setOpacity(1);
    }

    if (badgeNode != nullptr) {
        // The centre lies 1.5 badge boxes from the left and the gap is 3 boxes wide, so the hole
        // starts at x = 0.
        const engine::Vec2 at(1.5f * kBadgeScale * fontSize, rankY);
        badgeNode->setPosition(at);
        if (badgeFrameNode != nullptr)
            badgeFrameNode->setPosition(at);
        cutGap(at.x, at.y, 3.0f * kBadgeScale * fontSize, 4.0f * u);
    }

    UISound::play(kBeginSound);
    if (mode == GameMode::tempo)
        UISound::play(kTempoTrackFinishSound);
    return true;
}

engine::Label* GameOverOverlay::addLabel(const std::string& text, float fontSize, int z, engine::Vec2 at)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, 0, fontSize);
    if (label == nullptr)
        return nullptr;
    // Added to the container and not to the clipping node, where the stencil would cut away the
    // words standing in the gaps.
    container->addChild(label, z);
    label->setColor(engine::Color3B::BLACK);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    return label;
}

RectangleSprite* GameOverOverlay::addRule(float x, float y, bool black)
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float u = LayoutMetrics::getInstance()->gridUnit;
    RectangleSprite* rule = RectangleSprite::create({window.width, 2.0f * u});
    if (rule == nullptr)
        return nullptr;
    // Anchored at its left end, so raising the x scale extends the rule to the right.
    rule->setAnchorPoint({0.0f, 0.5f});
    rule->setPosition(x, y);
    rule->setColor(black ? engine::Color3B::BLACK : engine::Color3B::WHITE);
    rule->setScaleX(0.0f);
    clip->addChild(rule);
    return rule;
}

void GameOverOverlay::cutGap(float centreX, float centreY, float width, float height)
{
    // The rectangles add up in the one shared stencil, so a gap breaks whichever rule passes
    // through it.
    stencil->drawSolidRect({centreX - width * 0.5f, centreY - height * 0.5f},
                           {centreX + width * 0.5f, centreY + height * 0.5f}, engine::Color4F::WHITE);
}

std::vector<engine::Rect> GameOverOverlay::getKeepClearAreas() const
{
    std::vector<engine::Rect> areas;
    const auto add = [&areas](const engine::Node* node, float scaleX, float scaleY) {
        // Leaves out hidden parts, such as the text label in tempo mode.
        if (node == nullptr || !node->isVisible())
            return;
        const engine::Rect area = CoveredArea::atScale(node, scaleX, scaleY);
        if (!CoveredArea::isEmpty(area))
            areas.push_back(area);
    };
    // Growth changes only a rule's x scale, so x is taken at its final 1 and y as it stands.
    for (const RectangleSprite* rule : {rankRule, scoreRule, textRule})
        if (rule != nullptr)
            add(rule, 1.0f, rule->getScaleY());
    add(rankLabel, 1.0f, 1.0f);
    add(textLabel, 1.0f, 1.0f);
    add(scoreNode, scoreScale, scoreScale);
    add(badgeNode, 1.0f, 1.0f);
    add(badgeFrameNode, 1.0f, 1.0f);
    return areas;
}

bool GameOverOverlay::placesNode(const engine::Node* node) const
{
    // Covers the nodes that the overlay both positions and scales, which leaves out the extra
    // node. The null test matters because an absent badge is stored as null and would match.
    return node != nullptr && (node == scoreNode || node == badgeNode || node == badgeFrameNode);
}

void GameOverOverlay::update(float dt)
{
    engine::Node::update(dt);
    // The timer is not reset after the last stage, so later calls stop here.
    if (stageTimer.isDone())
        return;
    stageTimer.update(dt);
    // Drawn before the stage number moves on, so the closing frame of a stage still goes to that
    // stage's own parts.
    animateStage(stageTimer.getProgress());
    if (!stageTimer.isDone())
        return;
    // Stages 0 and 1 restart the timer, and stage 2 ends the run after about 3 * 0.25 = 0.75
    // seconds. The line sound follows each of the three, and stage stops at 3, which
    // animateStage() ignores.
    if (stage < 2) {
        stageTimer.reset();
    } else {
        finished = true;
        UISound::play(kFinishSound);
    }
    UISound::play(kLineSound);
    ++stage;
}

void GameOverOverlay::animateStage(float p)
{
    switch (stage) {
    case 0:
        // The title waits a quarter of the stage and fits its whole curve into the rest: p = 0.625
        // gives 0.5.
        if (rankLabel != nullptr && p > 0.25f)
            rankLabel->setScale(elastic((p - 0.25f) / 0.75f));
        if (rankRule != nullptr && p > 0.5f)
            rankRule->setScaleX(ruleScale(p));
        for (engine::Node* badge : {badgeNode, badgeFrameNode})
            if (badge != nullptr)
                badge->setScale(elastic(p));
        break;
    case 1:
        if (scoreRule != nullptr && p > 0.5f)
            scoreRule->setScaleX(ruleScale(p));
        // The curve ends at about 1, so the product settles at the scale the scene asked for.
        if (scoreNode != nullptr)
            scoreNode->setScale(elastic(p) * scoreScale);
        break;
    case 2:
        if (textRule != nullptr && p > 0.5f)
            textRule->setScaleX(ruleScale(p));
        if (textLabel != nullptr)
            textLabel->setScale(elastic(p));
        break;
    default:
        break;
    }
}
