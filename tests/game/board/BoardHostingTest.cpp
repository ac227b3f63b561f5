// The board as host: its pop-ups and the skin change behind the corner menu, the sound-bank
// panel's veil, the decorations around the grid, the mascot and the prompt's markup.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/core/Scheduler.h"
#include "engine/content/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/SettingsStore.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/MoveDirection.h"
#include "game/board/MoveRecord.h"
#include "game/data/Rank.h"
#include "game/popups/FMODPopUp.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/ScreenWipe.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

constexpr float kDt = 1.0f / 64.0f;

class QuietPopUp : public PopUp {
public:
    static QuietPopUp* make()
    {
        auto* popUp = new QuietPopUp();
        popUp->init();
        popUp->setContentSize(Size(300, 200));
        popUp->autorelease();
        return popUp;
    }
    void setOnTop(bool) override {}
};

// The base board with its hosting state in reach and its hooks counted.
class HostBoard : public BaseGameScene {
public:
    void onPopUpStateChanged(bool opened) override
    {
        openHooks.push_back(opened);
        BaseGameScene::onPopUpStateChanged(opened);
    }
    void restart() override { ++restarts; }
    void onUndoApplied(MoveRecord& record) override
    {
        ++undos;
        BaseGameScene::onUndoApplied(record);
    }
    void cornerPressed() override { ++cornerPresses; }
    void saveGameState() override { ++saves; }
    void applySkinSounds(SkinType skin) override
    {
        soundSkins.push_back(skin);
        BaseGameScene::applySkinSounds(skin);
    }

    std::vector<bool> openHooks;
    std::vector<SkinType> soundSkins;
    int restarts = 0;
    int saves = 0;
    int undos = 0;
    int cornerPresses = 0;

    using BaseGameScene::_audioPanelVeil;
    using BaseGameScene::_undoSlides;
    using BaseGameScene::_undoTouch;
    using BaseGameScene::_columnBandShadowLeft;
    using BaseGameScene::_columnBandShadowRight;
    using BaseGameScene::_dragAxis;
    using BaseGameScene::_linkedRows;
    using BaseGameScene::_rowBandShadowAbove;
    using BaseGameScene::_rowBandShadowBelow;
    using BaseGameScene::_snapTimer;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoSuppressed;
    using BaseGameScene::_gameOverCheckRequested;
    using BaseGameScene::_gridBackground;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_pendingSkin;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_prompt;
    using BaseGameScene::_promptColour;
    using BaseGameScene::_promptHeightFactor;
    using BaseGameScene::_runEnded;
    using BaseGameScene::_screenWipe;
    using BaseGameScene::_shakeLevel;
    using BaseGameScene::_snake;
    using BaseGameScene::_snakeAtTop;
    using BaseGameScene::_snakeBackdrop;
    using BaseGameScene::_snakeOnRight;
    using BaseGameScene::_touchManager;
    using BaseGameScene::_wrapShadowLayer;
};

class BoardHostingTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        if (IsSkipped())
            return;
        LayoutMetrics::destroyInstance();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay-common.plist");
        scene = Scene::create();
        scene->retain();
        board = new HostBoard();
        EXPECT_TRUE(board->init(nlohmann::json::object()));
        board->autorelease();
        scene->addChild(board);
        step(80);
    }

    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        LayoutMetrics::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            board->update(kDt);
    }

    void stepUntilPopUpsGone()
    {
        for (int frame = 0; frame < 200 && board->_popUpManager->hasPopUps(); ++frame)
            board->update(kDt);
        ASSERT_FALSE(board->_popUpManager->hasPopUps());
    }

    Scene* scene = nullptr;
    HostBoard* board = nullptr;
};

TEST_F(BoardHostingTest, TheOpenHookRunsOnceForTheStackAndHandsTheControllerBack)
{
    struct Case {
        bool runEnded;
        bool gridActive;
        bool plainActive;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
        board->openHooks.clear();
        board->_runEnded = c.runEnded;
        board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
        board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
        EXPECT_EQ(board->openHooks, std::vector<bool>{true});
        EXPECT_FALSE(board->_gridTouchManager->isActive());
        EXPECT_FALSE(board->_touchManager->isActive());

        board->_popUpManager->popAllPopUps();
        stepUntilPopUpsGone();
        EXPECT_EQ(board->openHooks, (std::vector<bool>{true, false})) << c.runEnded;
        EXPECT_EQ(board->_gridTouchManager->isActive(), c.gridActive) << c.runEnded;
        EXPECT_EQ(board->_touchManager->isActive(), c.plainActive) << c.runEnded;
    }
}

TEST_F(BoardHostingTest, ChoosingTheCurrentSkinClosesTheMenuWithoutAChange)
{
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    board->pushCornerMenu();
    board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
    board->_gameOverCheckRequested = false;
    ASSERT_TRUE(board->_popUpManager->skinSelectedCallback);
    board->_popUpManager->skinSelectedCallback(current);
    EXPECT_TRUE(board->_gameOverCheckRequested);
    EXPECT_EQ(static_cast<int>(board->_pendingSkin), 10);
    stepUntilPopUpsGone();
    step(64);
    EXPECT_EQ(board->_screenWipe, nullptr);
    EXPECT_EQ(board->saves, 0);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), current);
}

TEST_F(BoardHostingTest, AnotherSkinWipesInAfterTheMenuHasGoneThenAppliesAndSaves)
{
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    const SkinType other = current == SkinType::tilvan2 ? SkinType::tilvan3 : SkinType::tilvan2;
    board->pushCornerMenu();
    board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
    board->_popUpManager->skinSelectedCallback(other);
    EXPECT_EQ(board->_pendingSkin, other);
    stepUntilPopUpsGone();

    // 0.4 s of board time, counted from the frame that removed the last pop-up.
    step(24);
    EXPECT_EQ(board->_screenWipe, nullptr);
    step(1);
    ASSERT_NE(board->_screenWipe, nullptr);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), current);
    EXPECT_TRUE(board->isBusy());

    step(1);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), other);
    EXPECT_EQ(static_cast<int>(board->_pendingSkin), 10);
    EXPECT_EQ(board->saves, 1);
    EXPECT_EQ(board->_shakeLevel, 1);
    EXPECT_EQ(board->_gridBackground->getColor(), getSkinBackgroundColor(other));

    int busyFrames = 0;
    while (board->isBusy() && busyFrames < 200) {
        step(1);
        ++busyFrames;
    }
    EXPECT_NEAR(busyFrames * kDt, ScreenWipe::kWipeDuration * ScreenWipe::kRevealProgress, 2 * kDt);
}

TEST_F(BoardHostingTest, TheBaseGameOverScreenRestartsFromEitherAction)
{
    board->pushGameOverPopUp();
    for (SkinType skin : {SkinType::tilvan1, SkinType::tilvan2}) {
        board->_popUpManager->skinSelectedCallback(skin);
    }
    EXPECT_EQ(board->restarts, 2);
    EXPECT_EQ(static_cast<int>(board->_pendingSkin), 10);
}

TEST_F(BoardHostingTest, DownloadingAllBanksVeilsTheBoardUntilTheDownloadCompletes)
{
    ASSERT_TRUE(board->_popUpManager->devPanelCallback);
    board->downloadAllBanks();
    RectangleSprite* veil = board->_audioPanelVeil;
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getOpacity(), 216);
    EXPECT_EQ(veil->getParent(), board);
    board->downloadAllBanks();
    EXPECT_EQ(board->_audioPanelVeil, veil);

    Director::getInstance()->getScheduler()->update(kDt);
    EXPECT_EQ(board->_audioPanelVeil, nullptr);
    for (Node* child : board->getChildren())
        EXPECT_NE(child->getZOrder(), 9999997);
}

TEST_F(BoardHostingTest, TheSoundBankPanelsDownloadBlocksTouchesForOneFrameAndReloadRestarts)
{
    // Stands for whatever lies under the pop-ups: next after the manager, it hears the touches
    // the manager lets through.
    int reached = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&reached](Touch*, Event*) {
        ++reached;
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 5);
    Touch finger;
    auto tap = [&finger](Vec2 at) {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        finger.setTouchInfo(3, view.x, view.y);
        for (EventTouch::EventCode code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::ENDED}) {
            EventTouch event;
            event.setEventCode(code);
            event.addTouch(&finger);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        }
    };
    auto centreOf = [](Node* node) { return node->getParent()->localToWorld(node->getPosition()); };
    const Vec2 corner(4.0f, 4.0f);

    board->_popUpManager->devPanelCallback();
    auto* panel = dynamic_cast<FMODPopUp*>(board->_popUpManager->getTopPopUp());
    ASSERT_NE(panel, nullptr);
    step(80);
    tap(centreOf(panel->getButtons()[1]));
    ASSERT_NE(board->_audioPanelVeil, nullptr);
    const int beforeDownload = reached;
    tap(corner);
    EXPECT_EQ(reached, beforeDownload) << "the veil's frame swallows every touch";
    Director::getInstance()->getScheduler()->update(kDt);
    EXPECT_EQ(board->_audioPanelVeil, nullptr);
    tap(corner);
    EXPECT_EQ(reached, beforeDownload + 1);
    Director::getInstance()->getEventDispatcher()->removeEventListener(below);

    // Reload: the skin's game and interface banks again (applySkinSounds), then a new board.
    board->soundSkins.clear();
    tap(centreOf(panel->getButtons()[0]));
    EXPECT_EQ(board->soundSkins, std::vector<SkinType>{LayoutMetrics::getInstance()->getCurrentSkin()});
    EXPECT_EQ(board->restarts, 1);
}

TEST_F(BoardHostingTest, WrapShadowsSitAtTheEndsOfTheLine)
{
    board->_wrapShadowLayer->removeAllChildren();
    board->createWrapShadow(0, 1, 0, 0);
    const auto& shadows = board->_wrapShadowLayer->getChildren();
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_NEAR(shadows.at(0)->getPosition().x, 168.1659f, 0.01f);
    EXPECT_NEAR(shadows.at(0)->getPosition().y, 374.2255f, 0.01f);
    EXPECT_FLOAT_EQ(shadows.at(0)->getRotation(), 90.0f);
    EXPECT_NEAR(shadows.at(1)->getPosition().x, 581.8341f, 0.01f);
    EXPECT_NEAR(shadows.at(1)->getPosition().y, 374.2255f, 0.01f);
    EXPECT_FLOAT_EQ(shadows.at(1)->getRotation(), 270.0f);
}

TEST_F(BoardHostingTest, CornerElementsDropHalfTheirHeightUnderAShownStatusBar)
{
    tilvan::test::TempDir dir;
    SettingsStore& settings = SettingsStore::getInstance();
    const std::string previous = settings.getFilePath();
    settings.setFilePath(dir / "settings.plist");
    const Size badge(60, 40);
    settings.setBool("statusBarVisible", false);
    const Vec2 plain = board->getTopLeftCornerPosition(badge);
    settings.setBool("statusBarVisible", true);
    const Vec2 lowered = board->getTopLeftCornerPosition(badge);
    settings.setFilePath(previous);
    EXPECT_FLOAT_EQ(lowered.x, plain.x);
    EXPECT_FLOAT_EQ(plain.y - lowered.y, 20.0f);
}

TEST_F(BoardHostingTest, TheMascotRestsBesideOrAboveTheGridAndLeavesCleanly)
{
    struct Case {
        bool right;
        bool top;
        float x;
        float y;
    };
    for (const Case& c : {Case{true, true, 647.02f, 1318.61f}, Case{false, false, 96.82f, 909.11f}}) {
        board->_snakeOnRight = c.right;
        board->_snakeAtTop = c.top;
        board->createSnake();
        ASSERT_NE(board->_snake, nullptr);
        Node* snake = board->_snake;
        board->createSnake();
        EXPECT_EQ(board->_snake, snake);
        EXPECT_NEAR(snake->getPosition().x, c.x, 0.02f);
        EXPECT_NEAR(snake->getPosition().y, c.y, 0.02f);
        EXPECT_FLOAT_EQ(snake->getScaleX(), c.right ? 1.0f : -1.0f);
        ASSERT_NE(board->_snakeBackdrop, nullptr);
        EXPECT_EQ(board->_snakeBackdrop->getOpacity(), 50);
        // The backdrop queues its first clear when made; a frame renders it before it goes.
        draw({scene});
        board->removeSnake();
        EXPECT_EQ(board->_snake, nullptr);
        EXPECT_EQ(board->_snakeBackdrop, nullptr);
    }
}

TEST_F(BoardHostingTest, ALiftedRowGetsAStripAlongEachLongSide)
{
    ASSERT_NEAR(board->getTile(1, 0)->getPosition().y, 307.8461f, 0.01f);
    board->createOrUpdateControllerRowColShadow(MoveDirection::row, 1, true);
    board->createOrUpdateControllerRowColShadow(MoveDirection::row, 1, false);
    Sprite* below = board->_rowBandShadowBelow;
    Sprite* above = board->_rowBandShadowAbove;
    ASSERT_NE(below, nullptr);
    ASSERT_NE(above, nullptr);
    struct Case {
        Sprite* strip;
        Vec2 position;
        Vec2 anchor;
        float rotation;
    };
    for (const Case& c : {Case{below, Vec2(375, 178.9356f), Vec2(1, 0.5f), 90},
             Case{above, Vec2(375, 444.4529f), Vec2(0, 0.5f), 270}}) {
        EXPECT_NEAR(c.strip->getPosition().x, c.position.x, 0.01f);
        EXPECT_NEAR(c.strip->getPosition().y, c.position.y, 0.01f);
        EXPECT_EQ(c.strip->getAnchorPoint(), c.anchor);
        EXPECT_FLOAT_EQ(c.strip->getRotation(), c.rotation);
        EXPECT_NEAR(c.strip->getScaleY(), 538.7308f, 0.01f);
        EXPECT_FLOAT_EQ(c.strip->getScaleX(), board->getTile(0, 0)->getBaseScale());
        EXPECT_EQ(c.strip->getOpacity(), 191);
        EXPECT_TRUE(c.strip->isVisible());
    }

    // A band of linked rows: the strips go outside its outermost rows, whichever row is lifted,
    // and the same two sprites move.
    board->_linkedRows = {1, 2};
    for (int lifted : {1, 2}) {
        board->createOrUpdateControllerRowColShadow(MoveDirection::row, lifted, true);
        board->createOrUpdateControllerRowColShadow(MoveDirection::row, lifted, false);
        EXPECT_EQ(board->_rowBandShadowBelow, below);
        EXPECT_EQ(board->_rowBandShadowAbove, above);
        const float t = board->getTile(1, 0)->getPosition().y - board->getTile(0, 0)->getPosition().y;
        EXPECT_NEAR(below->getPosition().y, 178.9356f, 0.01f) << lifted;
        EXPECT_NEAR(above->getPosition().y, 444.4529f + t, 0.01f) << lifted;
    }
    EXPECT_EQ(board->_columnBandShadowLeft, nullptr);
    EXPECT_EQ(board->_columnBandShadowRight, nullptr);
}

TEST_F(BoardHostingTest, FocusPointsAreTheTileCentresInOneRowEndingAtTheUpperRight)
{
    board->resetControllerFocus();
    const auto& rows = board->_gridTouchManager->getRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0].size(), 16u);
    for (std::size_t row = 1; row < rows.size(); ++row)
        EXPECT_TRUE(rows[row].empty()) << row;
    for (int index = 0; index < 16; ++index) {
        ArtifactTile* tile = board->getTile(index / 4, index % 4);
        const Vec2 centre = tile->getPosition() + Vec2(tile->getContentSize().width / 2, tile->getContentSize().height / 2);
        EXPECT_EQ(rows[0][static_cast<std::size_t>(index)], centre) << index;
    }
    EXPECT_EQ(board->_gridTouchManager->getFocusRow(), 0);
    EXPECT_EQ(board->_gridTouchManager->focusPosition, rows[0][15]);
}

TEST_F(BoardHostingTest, TheBackButtonUndoesWhenItCanElseOpensTheMenuOrDropsTheLine)
{
    struct Case {
        const char* name;
        bool busy;
        bool undo;
        int axis;
        int undos;
        int cornerPresses;
        bool touchKept;
    };
    const Case cases[] = {
        {"busy", true, true, -1, 0, 0, true},
        {"undo", false, true, -1, 1, 0, false},
        // The held line is dropped and snaps back; the slide waits for a settled board, so the
        // undo comes with the next press.
        {"undo while a line is held", false, true, 0, 0, 0, false},
        {"nothing held", false, false, -1, 0, 1, true},
        {"a line held", false, false, 1, 0, 0, false},
    };
    board->resetControllerFocus();
    for (const Case& c : cases) {
        board->undos = board->cornerPresses = 0;
        board->_undoAvailable = c.undo;
        board->_undoSuppressed = false;
        board->_undoSlides.clear();
        if (c.undo)
            board->_undoSlides.push_back(MoveRecord{0, 0, 1, 0, 1});
        if (c.busy)
            board->_snapTimer.restart(0.5f);
        board->_gridTouchManager->doTouchBegan(false, "", true);
        ASSERT_TRUE(board->_gridTouchManager->isTouchInProgress()) << c.name;
        board->_dragAxis = c.axis;
        board->onControllerBack();
        EXPECT_EQ(board->undos, c.undos) << c.name;
        EXPECT_EQ(board->cornerPresses, c.cornerPresses) << c.name;
        EXPECT_EQ(board->_gridTouchManager->isTouchInProgress(), c.touchKept) << c.name;
        board->_gridTouchManager->cancelFakeTouch(false, true);
        board->_snapTimer.finish();
        for (int frame = 0; frame < 300 && (board->_undoTouch != nullptr || board->isBusy()); ++frame)
            board->update(1.0f / 64.0f);
    }
}

TEST_F(BoardHostingTest, TheRankBadgeStacksFillsPlateAndRankInTheTopLeftCorner)
{
    struct Case {
        bool withFills;
        std::size_t parts;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 4}}) {
        Node* badge = board->createRankBadge(Rank::SilverI, Color3B(10, 20, 30), 200, 150, c.withFills,
            Color3B(1, 1, 1), Color3B(2, 2, 2), 80);
        ASSERT_EQ(badge->getChildren().size(), c.parts) << c.withFills;
        Node* plate = badge->getChildren().at(c.parts - 2);
        Node* rank = badge->getChildren().back();
        EXPECT_EQ(plate->getColor(), Color3B(10, 20, 30));
        EXPECT_EQ(plate->getOpacity(), 200);
        EXPECT_NEAR(plate->getContentSize().height * plate->getScaleY(), 80.0f, 0.01f);
        EXPECT_EQ(rank->getOpacity(), 150);
        if (c.withFills) {
            EXPECT_EQ(badge->getChildren().at(0)->getColor(), Color3B(1, 1, 1));
            EXPECT_EQ(badge->getChildren().at(1)->getColor(), Color3B(2, 2, 2));
            EXPECT_FLOAT_EQ(badge->getChildren().at(0)->getScale(), 0.99f * plate->getScale());
        }
        EXPECT_EQ(badge->getPosition(), board->getTopLeftCornerPosition(Size(80, 80)));
    }
}

TEST_F(BoardHostingTest, ALongPromptShrinksToItsLinesAndASkinChangeRecoloursIt)
{
    const float fontSize = board->getPromptScale();
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "slide the row ";
    for (float factor : {5.5f, 6.5f}) {
        board->_promptHeightFactor = factor;
        board->setPromptText(text);
        ASSERT_NE(board->_prompt, nullptr);
        board->_prompt->formatText();
        EXPECT_LE(board->_prompt->getContentSize().height, fontSize * factor + 0.5f) << factor;
        EXPECT_GT(board->_prompt->getContentSize().height, fontSize * (factor - 2)) << factor;
    }
    board->_promptHeightFactor = 5.5f;

    const Color3B plain = board->_promptColour;
    const Color3B highlight(255, 0, 16);
    board->showColouredPrompt("tap <c>here</c> and <c>there</c>", highlight);
    board->_prompt->formatText();
    const SkinType other = LayoutMetrics::getInstance()->getCurrentSkin() == SkinType::tilvan2 ? SkinType::tilvan3
                                                                                                : SkinType::tilvan2;
    LayoutMetrics::getInstance()->setCurrentSkin(other, false);
    board->recolourPrompt();
    const Color3B background = getSkinBackgroundColor(other);
    int plainRuns = 0, litRuns = 0;
    for (const auto& line : board->_prompt->getLineLabels()) {
        for (Label* label : line) {
            const bool lit = label->getString().find("here") != std::string::npos ||
                label->getString().find("there") != std::string::npos;
            EXPECT_EQ(Color3B(label->getTextColor()), lit ? board->getPromptColour() : background) << label->getString();
            ++(lit ? litRuns : plainRuns);
        }
    }
    EXPECT_EQ(litRuns, 2);
    EXPECT_GT(plainRuns, 0);
    EXPECT_NE(plain, background);
    EXPECT_EQ(board->_promptColour, background);
    board->setPromptText("next");
    board->_prompt->formatText();
    EXPECT_EQ(Color3B(board->_prompt->getLineLabels().at(0).at(0)->getTextColor()), background);
}

TEST(BoardPromptMarkup, HighlightsEverySpanAndLeavesPlainTextAlone)
{
    struct Case {
        std::string text;
        Color3B colour;
        std::string wrapped;
    };
    const Case cases[] = {
        {"tap <c>here</c>", Color3B(255, 0, 16), "tap <font color='#ff0010'>here</font>"},
        {"no marks", Color3B(1, 2, 3), "no marks"},
        {"<c>a</c> and <c>b</c>", Color3B(0, 0, 0),
            "<font color='#000000'>a</font> and <font color='#000000'>b</font>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseGameScene::wrapInFontColor(c.text, c.colour), c.wrapped) << c.text;
}

TEST_F(BoardHostingTest, RecolouringWithoutAPromptKeepsThePromptColour)
{
    ASSERT_EQ(board->_prompt, nullptr);
    const Color3B before = board->_promptColour;
    board->recolourPrompt();
    EXPECT_EQ(board->_promptColour, before);
}

} // namespace
} // namespace engine::test
