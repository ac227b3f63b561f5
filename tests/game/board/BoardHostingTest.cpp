// The board as host: its pop-ups and the skin change behind the corner menu, the sound-bank
// panel's veil, the decorations around the grid, the mascot and the prompt's markup.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "game/app/SettingsStore.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BaseGameScene.h"
#include "game/popups/PopUp.h"
#include "game/popups/PopUpManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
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
    void saveGameState() override { ++saves; }

    std::vector<bool> openHooks;
    int restarts = 0;
    int saves = 0;

    using BaseGameScene::_audioPanelVeil;
    using BaseGameScene::_gameOverCheckRequested;
    using BaseGameScene::_gridBackground;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_pendingSkin;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_prompt;
    using BaseGameScene::_promptColour;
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
