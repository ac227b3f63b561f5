// The loss of the guided level: over the darkened board the score, then "good try!", each
// struck through by a growing rule, then a hint at what wins the level.
#include "game/modes/classic/ClassicGameSceneTutorial.h"

#include <array>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/VentureGameComplete.h"

namespace {

constexpr int kOverlayZ = 1002;
constexpr int kHintZ = 1001;
constexpr std::uint8_t kHintOpacity = 178;
constexpr float kPopSeconds = 0.2f;
// The reveal's steps: a wait before each label, the rule's growth after the first two.
constexpr std::array<float, 5> kRevealSeconds = {0.25f, 0.2f, 0.25f, 0.2f, 0.25f};
// Below this height to width the labels sit higher, clear of the board.
constexpr float kShortScreenAspect = 1.5f;

} // namespace

bool ClassicGameSceneTutorial::showGameOverOverlay()
{
    if (!BaseGameScene::showGameOverOverlay())
        return false;
    _undoSuppressed = true;
    updateUndoButton();
    hideLevelControls();

    overlayContainer = engine::Node::create();
    addChild(overlayContainer, kOverlayZ);
    bandClip = new VentureGameComplete();
    if (bandClip->init(nullptr, nullptr, nullptr, 1.0f)) {
        bandClip->autorelease();
        overlayContainer->addChild(bandClip);
    } else {
        delete bandClip;
        bandClip = nullptr;
    }

    if (successLabel != nullptr) {
        successLabel->setString("good try!");
        successScale = 0.75f;
        successLabel->setScale(kMessageBaseScale * successScale);
        successLabel->setVisible(false);
    }
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    if (layout->getFrameAspect() < kShortScreenAspect) {
        const float lift = 0.35f * layout->getTileSize(4);
        for (engine::Label* label : {scoreLabel, successLabel})
            if (label != nullptr)
                label->setPositionY(label->getPositionY() + lift);
    }
    if (scoreLabel != nullptr)
        scoreLabel->setVisible(false);
    scoreBand = createLabelBand(scoreLabel);
    successBand = createLabelBand(successLabel);
    addHintLabel();

    revealStep = 0;
    revealTimer.restart(kRevealSeconds[0]);
    return true;
}

// What the board keeps out of the way while an ending plays over it.
void ClassicGameSceneTutorial::hideLevelControls()
{
    if (_topBand != nullptr)
        _topBand->setVisible(false);
    setFillRectsVisible(false);
    setPowerUpsVisible(false);
    if (_cornerButton != nullptr) {
        _cornerButton->setEnabled(false);
        _cornerButton->setVisible(false);
    }
}

RectangleSprite* ClassicGameSceneTutorial::createLabelBand(engine::Label* label)
{
    return bandClip != nullptr && label != nullptr ? bandClip->addRule(label) : nullptr;
}

// Halfway between the board's top and the foot of "good try!", wrapped to the board's width.
void ClassicGameSceneTutorial::addHintLabel()
{
    const char* text =
        isSpecialReady() ? "match 3 special tiles to complete" : "keep making matches to fill special meter";
    hintLabel = engine::Label::createWithTTF(text, "Ubuntu-Bold.ttf", 0.3f * _tileSize, engine::Size::ZERO,
        engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (hintLabel == nullptr)
        return;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    // The hint stands on the special tile's colour that fills the screen around the grid.
    hintLabel->setColor(engine::Color3B::WHITE);
    hintLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    hintLabel->setDimensions(_gridRect.size.width - 0.75f * _tileSize, 0.0f);
    hintLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    const float boardTop = window.height - _topBandHeight;
    const float successFoot = successLabel != nullptr
        ? successLabel->getPositionY() - 0.5f * 0.625f * successLabel->getContentSize().height
        : boardTop;
    hintLabel->setPosition(engine::Vec2(window.width / 2, boardTop + 0.5f * (successFoot - boardTop)));
    hintLabel->setOpacity(kHintOpacity);
    hintLabel->setVisible(false);
    overlayContainer->addChild(hintLabel, kHintZ);
}

void ClassicGameSceneTutorial::updateRetryReveal(float dt)
{
    const auto pop = [dt](Timer& timer, engine::Label* label, float scale) {
        if (timer.isDone())
            return;
        timer.update(dt);
        if (label != nullptr)
            label->setScale(easeOutElasticUnit(timer.getProgress()) * scale);
    };
    pop(successPopTimer, successLabel, kMessageBaseScale * successScale);
    pop(scorePopTimer, scoreLabel, scoreLabelScale);
    pop(hintPopTimer, hintLabel, 1.0f);
    if (revealTimer.isDone())
        return;
    revealTimer.update(dt);
    RectangleSprite* growing = revealStep == 1 ? scoreBand : revealStep == 3 ? successBand : nullptr;
    if (growing != nullptr)
        growing->setScaleX(easeInQuadUnit(revealTimer.getProgress()));
    if (revealTimer.isDone())
        endRevealStep();
}

void ClassicGameSceneTutorial::endRevealStep()
{
    const auto show = [](engine::Label* label, Timer& popTimer) {
        if (label != nullptr)
            label->setVisible(true);
        popTimer.restart(kPopSeconds);
    };
    if (revealStep == 0)
        show(scoreLabel, scorePopTimer);
    else if (revealStep == 2)
        show(successLabel, successPopTimer);
    else if (revealStep == 4)
        show(hintLabel, hintPopTimer);
    ++revealStep;
    if (revealStep < static_cast<int>(kRevealSeconds.size()))
        revealTimer.restart(kRevealSeconds[static_cast<std::size_t>(revealStep)]);
}
