// The loss of the guided level: over the darkened board the score, then "good try!", each
// struck through by a growing rule, then a hint at what wins the level.
#include "game/modes/classic/ClassicGameSceneTutorial.h"

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/VentureGameComplete.h"

namespace {

constexpr int kOverlayZ = 1002;
constexpr int kHintZ = 1001;
constexpr std::uint8_t kHintOpacity = 178;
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

    retryReveal.start({LossReveal::Shown{scoreLabel, scoreLabelScale},
                          LossReveal::Shown{successLabel, kMessageBaseScale * successScale},
                          LossReveal::Shown{hintLabel, 1.0f}},
        scoreBand, successBand);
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
        isMatchCounterActive() ? "match 3 special tiles to complete" : "keep making matches to fill special meter";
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
