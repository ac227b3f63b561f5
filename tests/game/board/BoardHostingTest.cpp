// The board as host: its pop-ups and the skin change behind the corner menu, the sound-bank
// panel's veil, the decorations around the grid, the mascot and the prompt's markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/core/Scheduler.h"
#include "engine/content/Label.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Texture2D.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/SettingsStore.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/MoveDirection.h"
#include "game/board/MoveRecord.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/FMODPopUp.h"
#include "game/popups/SkinPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/scenes/Snake.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/ScreenWipe.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;

// A pop-up without content, for filling the stack. Its setOnTop does nothing, so changes of the
// top place leave it as it is. make() hands it back autoreleased: it must be pushed, or retained,
// before the pool is drained.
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
    // Notes the argument first and then runs the base version, so the tests see the order of
    // openings and closings while the touch managers still change hands.
    void onPopUpStateChanged(bool opened) override
    {
        openHooks.push_back(opened);
        BaseGameScene::onPopUpStateChanged(opened);
    }
    // Counts and does not call the base, so the board and its menus survive a restart and one test
    // can trigger several.
    void restart() override { ++restarts; }
    void onUndoApplied(MoveRecord& record) override
    {
        ++undos;
        BaseGameScene::onUndoApplied(record);
    }
    // Replaces the base behaviour, so a corner press opens no menu here; a test that wants the
    // menu calls BaseGameScene::cornerPressed by its qualified name.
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
    using BaseGameScene::_selectedTile;
    using BaseGameScene::_lineGuidesShown;
    using BaseGameScene::_controllerActive;
    using BaseGameScene::_removeSnakeWhenIdle;
};

// Fixture holding one settled board under a scene in a 750 by 1334 window; the coordinates
// expected in the tests belong to this size. Tests drive the board by hand through step() and
// reach the hosting state through the members HostBoard opens up.
class BoardHostingTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        // A skip raised in the base set-up does not return from this function, so it is checked
        // here; scene then stays null, which TearDown allows for.
        if (IsSkipped())
            return;
        // Dropping the shared metrics makes the next getInstance() build them afresh, so nothing
        // measured for an earlier test carries over.
        LayoutMetrics::destroyInstance();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay-common.plist");
        scene = Scene::create();
        // The fixture keeps its own reference to the scene, given back in TearDown. The board
        // below gets none of its own: after autorelease, the scene's child list is what keeps it
        // alive.
        scene->retain();
        board = new HostBoard();
        EXPECT_TRUE(board->init(nlohmann::json::object()));
        board->autorelease();
        scene->addChild(board);
        // The base board is all squares: its opening resolution clears every row and refills
        // the grid, which is then left to settle before the hosting is tried.
        step(320);
        board->saves = 0;
    }

    void TearDown() override
    {
        // The order matters: removing the children lets go of the board while the shared metrics
        // still exist, and after that the metrics are destroyed.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        LayoutMetrics::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    // Advances the board alone. The director's scheduler does not move, so whatever hangs on it,
    // such as the bank download or node actions, needs its own update call.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            board->update(kFrameStep);
    }

    void stepUntilPopUpsGone()
    {
        // Stops on the very frame that removes the last pop-up, which lets a caller count board
        // time from there. The limit of 200 frames turns a pop-up that stays into a failure rather
        // than an endless loop.
        for (int frame = 0; frame < 200 && board->_popUpManager->hasPopUps(); ++frame)
            board->update(kFrameStep);
        ASSERT_FALSE(board->_popUpManager->hasPopUps());
    }

    // The menu's rows from the bottom: restart, skins, options, home.
    static void pressRow(MenuPopUp* menu, std::size_t fromBottom)
    {
        // A button's position is in its parent's space, so it is turned into world space before it
        // serves as the release point; press and release on the same button make one tap.
        RoundedButton* row = menu->getButtons().at(fromBottom);
        row->press(false);
        row->release(false, row->getParent()->localToWorld(row->getPosition()));
    }

    MenuPopUp* topMenu() const { return dynamic_cast<MenuPopUp*>(board->_popUpManager->getTopPopUp()); }

    // The skins row's carousel, turned `pages` pages on and settled; it opens on the skin in use.
    SkinSelectPopUp* openSkinCarousel(MenuPopUp* menu, int pages)
    {
        // Both save entries are written before the row is pressed, so the carousel opens with the
        // skin already unlocked. The carousel is then updated directly, not through the board, so
        // turning pages uses up no board time.
        GameDataManager* data = GameDataManager::getInstance();
        (*data->getPlayerStats())[SaveKeys::seenSkinSelect] = 1;
        (*data->getSkinRecord(getSkinInfo(SkinType::tilvan5).id))[SaveKeys::unlocked] = true;
        pressRow(menu, 1);
        auto* carousel = dynamic_cast<SkinSelectPopUp*>(board->_popUpManager->getTopPopUp());
        if (carousel == nullptr)
            return nullptr;
        for (int page = 0; page < pages; ++page) {
            carousel->showNextPage();
            for (int frame = 0; frame < 60 && !carousel->getSlideTimer().isDone(); ++frame)
                carousel->update(kFrameStep);
        }
        return carousel;
    }

    static void pressApply(SkinSelectPopUp* carousel)
    {
        auto* card = dynamic_cast<SkinPopUp*>(carousel->getCurrentPage());
        ASSERT_NE(card, nullptr);
        ASSERT_FALSE(card->getButtons().empty());
        RoundedButton* apply = card->getButtons().front();
        apply->press(false);
        apply->release(false, apply->getParent()->localToWorld(apply->getPosition()));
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
    // With the run still going, the grid's touch manager takes over again once the stack is empty;
    // after its end, the plain one does. Both cases share a board, so the list of hook calls is
    // emptied each time.
    for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
        board->openHooks.clear();
        board->_runEnded = c.runEnded;
        board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
        board->_popUpManager->pushPopUp(QuietPopUp::make(), 0);
        EXPECT_EQ(board->openHooks, std::vector<bool>{true});
        EXPECT_FALSE(board->_gridTouchManager->isActive());
        EXPECT_FALSE(board->_touchManager->isActive());

        // Popping starts the pop-ups on their way out. The closing hook is expected once they have
        // gone, hence the frames stepped before the second entry is checked.
        board->_popUpManager->popAllPopUps();
        stepUntilPopUpsGone();
        EXPECT_EQ(board->openHooks, (std::vector<bool>{true, false})) << c.runEnded;
        EXPECT_EQ(board->_gridTouchManager->isActive(), c.gridActive) << c.runEnded;
        EXPECT_EQ(board->_touchManager->isActive(), c.plainActive) << c.runEnded;
    }
}

TEST_F(BoardHostingTest, ChoosingTheCurrentSkinClosesTheMenuWithoutAChange)
{
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
    board->pushCornerMenu();
    MenuPopUp* menu = topMenu();
    ASSERT_NE(menu, nullptr);
    SkinSelectPopUp* carousel = openSkinCarousel(menu, 0);
    ASSERT_NE(carousel, nullptr);
    ASSERT_EQ(carousel->getCurrentSkin(), SkinType::tilvan1);
    board->_gameOverCheckRequested = false;
    pressApply(carousel);
    EXPECT_TRUE(board->_gameOverCheckRequested);
    // 10 is the value of the pending skin while no change waits; a cast back to it is how a
    // waiting change is withdrawn in the mascot test.
    EXPECT_EQ(static_cast<int>(board->_pendingSkin), 10);
    stepUntilPopUpsGone();
    // Well past the 25 frames after which a real change brings in its wipe, so a wipe that is
    // merely late would be caught too.
    step(64);
    EXPECT_EQ(board->_screenWipe, nullptr);
    EXPECT_EQ(board->saves, 0);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan1);
}

TEST_F(BoardHostingTest, AnotherSkinFromTheCornerMenuWipesInAfterTheMenuHasGoneThenAppliesAndSaves)
{
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
    board->cornerPressed();
    EXPECT_EQ(board->cornerPresses, 1);
    // The override has just counted the press without opening anything; the qualified call runs
    // the real one. Called again with the menu open, it leaves the stack at one.
    board->BaseGameScene::cornerPressed();
    MenuPopUp* menu = topMenu();
    ASSERT_NE(menu, nullptr);
    board->BaseGameScene::cornerPressed();
    EXPECT_EQ(board->_popUpManager->getPopUps().size(), 1u) << "no second menu over the first";

    SkinSelectPopUp* carousel = openSkinCarousel(menu, 1);
    ASSERT_NE(carousel, nullptr);
    const SkinType other = SkinType::tilvan5;
    ASSERT_EQ(carousel->getCurrentSkin(), other);
    pressApply(carousel);
    // Applying just sets the choice aside: the old skin stays current until the menu has gone and
    // the wipe has been made.
    EXPECT_EQ(board->_pendingSkin, other);
    stepUntilPopUpsGone();

    // 0.4 s of board time, counted from the frame that removed the last pop-up.
    step(24);
    EXPECT_EQ(board->_screenWipe, nullptr);
    step(1);
    ASSERT_NE(board->_screenWipe, nullptr);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan1);
    EXPECT_TRUE(board->isBusy());

    // The change falls one frame after the wipe appears. Metrics, slot save, grid background and
    // the board's own save all follow in that same frame, and the pending value returns to 10.
    step(1);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), other);
    EXPECT_EQ(GameDataManager::getInstance()->slotSave[SaveKeys::selectedSkin], getSkinInfo(other).id);
    EXPECT_EQ(static_cast<int>(board->_pendingSkin), 10);
    EXPECT_EQ(board->saves, 1);
    EXPECT_EQ(board->_shakeLevel, 1);
    EXPECT_EQ(board->_gridBackground->getColor(), getSkinBackgroundColor(other));

    int busyFrames = 0;
    // The board is free again after the wipe's duration times its reveal progress. Two frames of
    // tolerance cover the rounding to whole frames; the cap of 200 ends the loop if the board
    // stays busy.
    while (board->isBusy() && busyFrames < 200) {
        step(1);
        ++busyFrames;
    }
    EXPECT_NEAR(busyFrames * kFrameStep, ScreenWipe::kWipeDuration * ScreenWipe::kRevealProgress, 2 * kFrameStep);
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
}

TEST_F(BoardHostingTest, TheBaseGameOverScreenRestartsFromEitherAction)
{
    board->pushGameOverPopUp();
    MenuPopUp* menu = topMenu();
    ASSERT_NE(menu, nullptr);
    pressRow(menu, 0);
    EXPECT_EQ(board->restarts, 1);

    // The same menu can be used again because the counted restart tears nothing down. Applying a
    // skin here restarts at once, taking the count from 1 to 2, instead of leaving a change
    // pending.
    SkinSelectPopUp* carousel = openSkinCarousel(menu, 1);
    ASSERT_NE(carousel, nullptr);
    pressApply(carousel);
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

    // The download ends on the scheduler's next update, which step() would not bring about.
    Director::getInstance()->getScheduler()->update(kFrameStep);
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
    // Sends a whole tap, beginning and end, through the real dispatcher, so it meets the listeners
    // in their priority order. Touches are given in view coordinates, hence the conversion from
    // world space.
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
    Director::getInstance()->getScheduler()->update(kFrameStep);
    EXPECT_EQ(board->_audioPanelVeil, nullptr);
    tap(corner);
    EXPECT_EQ(reached, beforeDownload + 1);
    // The listener's callback refers to the local counter, so it has to be gone before this
    // function returns.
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
    // The two x values mirror each other about the middle of the window: 168.1659 + 581.8341 =
    // 750. The shared y is the middle of row 1: its tiles stand at 307.8461, and half of the
    // 132.7587 tile pitch adds 66.3794, giving 374.2255.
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
    // Settings go to a temporary file while the status bar flag is switched, and the old path is
    // put back before the folder goes out of scope.
    settings.setFilePath(dir / "settings.plist");
    // Unequal sides tell the height from the width: half of 40 is the expected drop of 20, while
    // half of 60 would be 30.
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
    // Low, one and a half tiles over the grid (909.11) would leave its body and shadow on the
    // top row of this small phone's board: it rests as much higher as clears them by two units.
    for (const Case& c : {Case{true, true, 647.02f, 1318.61f}, Case{false, false, 96.82f, 1031.07f}}) {
        // Both flags decide where createSnake() puts the mascot, so they are set first;
        // removeSnake() at the end of each round lets the next one start from nothing.
        board->_snakeOnRight = c.right;
        board->_snakeAtTop = c.top;
        board->createSnake();
        ASSERT_NE(board->_snake, nullptr);
        Node* snake = board->_snake;
        // Asking again must keep the first mascot; a second one would take over the pointer and
        // leave the first behind.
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

// The box around the drawn pixels of a render texture, y up; empty when nothing is drawn.
struct Ink {
    // The limits start inside out: 1 << 20 is 1048576, beyond the textures measured here, and -1
    // lies before the first column. The first drawn pixel therefore sets all four, and right
    // staying at -1 means nothing was drawn.
    int left = 1 << 20;
    int right = -1;
    int bottom = 1 << 20;
    int top = -1;
    bool empty() const { return right < 0; }
};

Ink inkOf(RenderTexture* target)
{
    // Copies the pixels back and looks at alpha alone, so a faint pixel counts as much as a solid
    // one. The edges are inclusive: a lone pixel at 5, 7 gives left and right 5, bottom and top 7.
    const Image image = readTexture(target->getTexture()->getBackendTexture());
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.fromBottom(x, y)[3] > 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
    return ink;
}

TEST_F(BoardHostingTest, TheMascotCastsItsShadowRightAndDownAndLeavesOnceIdleWhenAsked)
{
    board->createSnake();
    auto* snake = dynamic_cast<Snake*>(board->_snake);
    auto* backdrop = dynamic_cast<RenderTexture*>(board->_snakeBackdrop);
    ASSERT_NE(snake, nullptr);
    ASSERT_NE(backdrop, nullptr);
    // The mascot moves as it comes in; each frame's shadow replaces the last.
    step(90);

    // The mascot alone, where it stands, for comparison. Its line runs off the top of the
    // window, so the boxes are compared by their lower left corners and widths.
    RenderTexture* plain = RenderTexture::create(750, 1334);
    ASSERT_NE(plain, nullptr);
    auto drawPlain = [&] {
        // What is drawn between begin and end is queued, so the renderer has to run before the
        // pixels are read.
        plain->beginWithClearColor(0, 0, 0, 0);
        snake->visit();
        plain->end();
        Director::getInstance()->getRenderer()->render();
        return inkOf(plain);
    };
    const Ink drawn = drawPlain();
    const Ink shadow = inkOf(backdrop);
    ASSERT_FALSE(drawn.empty());
    // The shadow lies 25 pixels to the right and 50 down: a mascot whose box begins at 600, 900
    // has a shadow beginning at 625, 850. Equal widths rule out a shadow cut short or smeared
    // sideways.
    EXPECT_EQ(shadow.left - drawn.left, 25);
    EXPECT_EQ(shadow.bottom - drawn.bottom, -50);
    EXPECT_EQ(shadow.right - shadow.left, drawn.right - drawn.left);

    // Each frame's shadow replaces the last: nothing is left where the mascot stood.
    snake->setPosition(snake->getPosition() - Vec2(300, 0));
    step(1);
    const Ink moved = inkOf(backdrop);
    // A shadow left over at the old place would keep the right edge where it was, so the right
    // edge is the telling one after a move to the left.
    EXPECT_EQ(moved.left, shadow.left - 300);
    EXPECT_EQ(moved.right, shadow.right - 300);

    // Asked to leave, it goes once it has slid away, and not while a skin change waits. The
    // mascot's head and body animate through the scheduler's actions, which run on a running node.
    snake->onEnter();
    // One frame here needs both clocks: the scheduler runs the mascot's actions, and the board's
    // update carries its state and the check for its removal.
    auto frameWithActions = [this] {
        Director::getInstance()->getScheduler()->update(kFrameStep);
        step(1);
    };
    board->_removeSnakeWhenIdle = true;
    for (int frame = 0; frame < 600 && snake->getState() != Snake::kIdle && snake->getState() != Snake::kTalking;
         ++frame)
        frameWithActions();
    ASSERT_EQ(board->_snake, snake);
    snake->slideOutToTop();
    // A pending change holds the mascot for all 600 frames; once the value is 10 again, the same
    // number of frames is enough to let it go, and the request flag is cleared with it.
    board->_pendingSkin = SkinType::tilvan3;
    for (int frame = 0; frame < 600; ++frame)
        frameWithActions();
    EXPECT_EQ(board->_snake, snake) << "the mascot stands still while the skin changes";
    board->_pendingSkin = static_cast<SkinType>(10);
    for (int frame = 0; frame < 600 && board->_snake != nullptr; ++frame)
        frameWithActions();
    EXPECT_EQ(board->_snake, nullptr);
    EXPECT_EQ(board->_snakeBackdrop, nullptr);
    EXPECT_FALSE(board->_removeSnakeWhenIdle);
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
    // The numbers follow from the tile pitch of 132.7587 and the grid unit of 3.8482. Row 1 stands
    // at 307.8461: one pitch down and one unit up gives 178.9356, one pitch and one unit up gives
    // about 444.453. The strips lie on their sides, so scaleY is their length: four pitches and
    // two units make about 538.73.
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
    // and the same two sprites move. What the touch last selected plays no part.
    board->_linkedRows = {0, 1, 2, 3};
    // Two links, one from each side, join rows 1 and 2 into a band. _linkedRows names all four
    // rows, which would push the lower strip below row 0 if it were consulted.
    board->getTile(1, 0)->connectTo(board->getTile(2, 0), 3);
    board->getTile(2, 0)->connectTo(board->getTile(1, 0), 4);
    for (int lifted : {1, 2}) {
        board->createOrUpdateControllerRowColShadow(MoveDirection::row, lifted, true);
        board->createOrUpdateControllerRowColShadow(MoveDirection::row, lifted, false);
        EXPECT_EQ(board->_rowBandShadowBelow, below);
        EXPECT_EQ(board->_rowBandShadowAbove, above);
        // The band's top is now row 2, one pitch higher, so the upper strip moves to 444.4529 +
        // 132.7587 = 577.2116. The lower one stays, as row 1 is still the lowest.
        const float t = board->getTile(1, 0)->getPosition().y - board->getTile(0, 0)->getPosition().y;
        EXPECT_NEAR(below->getPosition().y, 178.9356f, 0.01f) << lifted;
        EXPECT_NEAR(above->getPosition().y, 444.4529f + t, 0.01f) << lifted;
    }
    EXPECT_EQ(board->_columnBandShadowLeft, nullptr);
    EXPECT_EQ(board->_columnBandShadowRight, nullptr);
}

TEST_F(BoardHostingTest, AGrabbedTileLiftsItsRowAndColumnUntilLetGo)
{
    // A selection that is not on the grid shows nothing but the flag.
    board->_selectedTile = nullptr;
    board->showLineGuides();
    EXPECT_TRUE(board->_lineGuidesShown);
    EXPECT_EQ(board->_rowBandShadowAbove, nullptr);
    EXPECT_EQ(board->_columnBandShadowLeft, nullptr);

    ArtifactTile* grabbed = board->getTile(1, 2);
    board->_selectedTile = grabbed;
    board->liftSelectedTile(grabbed, true);
    board->showLineGuides();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            ArtifactTile* tile = board->getTile(row, column);
            // Three other tiles in row 1 and three in column 2 rise; the grabbed tile at their
            // crossing is expected at the plain tile order while the guides show.
            const bool raised = (row == 1 || column == 2) && tile != grabbed;
            EXPECT_EQ(tile->getZOrder(), raised ? zOrder::tileDropShadow : zOrder::tile) << row << column;
        }
    const float t = board->getTile(0, 1)->getPosition().x - board->getTile(0, 0)->getPosition().x;
    const float u = LayoutMetrics::getInstance()->gridUnit;
    for (Sprite* strip : {board->_rowBandShadowBelow, board->_rowBandShadowAbove, board->_columnBandShadowLeft,
             board->_columnBandShadowRight}) {
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible());
    }
    EXPECT_NEAR(board->_rowBandShadowBelow->getPosition().y, 178.9356f, 0.01f);
    EXPECT_NEAR(board->_columnBandShadowLeft->getPosition().x, board->getTile(0, 2)->getPosition().x - t + u, 0.01f);
    EXPECT_NEAR(board->_columnBandShadowRight->getPosition().x, board->getTile(0, 2)->getPosition().x + t + u, 0.01f);

    // Letting go drops both bands; the tile still selected keeps its own lift.
    board->hideLineGuides();
    EXPECT_FALSE(board->_lineGuidesShown);
    for (Sprite* strip : {board->_rowBandShadowBelow, board->_rowBandShadowAbove, board->_columnBandShadowLeft,
             board->_columnBandShadowRight})
        EXPECT_FALSE(strip->isVisible());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            ArtifactTile* tile = board->getTile(row, column);
            EXPECT_EQ(tile->getZOrder(), tile == grabbed ? zOrder::tileDropShadow : zOrder::tile) << row << column;
        }
    EXPECT_TRUE(grabbed->isLifted());

    // Takes away the selection and the z order request that went with it, so that hideLineGuides()
    // has no reason left to lift the tile again.
    grabbed->setSelected(false);
    grabbed->clearZOrderRequest(2);
    board->showLineGuides();
    board->hideLineGuides();
    EXPECT_EQ(grabbed->getZOrder(), zOrder::tile) << "a tile no longer selected stays down";
}

// How much a band's strips darken each pixel from `from` (the band's edge) outwards along one
// axis, as the share of the bare board's light they take away; -1 where the board is too dark
// to tell.
std::vector<float> stripShade(const Frame& shaded, const Frame& bare, Vec2 from, Vec2 step, int length)
{
    std::vector<float> shade;
    for (int i = 0; i < length; ++i) {
        const Vec2 at = from + step * static_cast<float>(i);
        const Pixel lit = bare.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
        const Pixel dim = shaded.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
        const int light = lit[0] + lit[1] + lit[2];
        // With a bare sum of 300 and a shaded one of 180, the share is 1 - 180 / 300 = 0.4. With a
        // small sum the quotient would swing with each step of rounding, so pixels under 150 are
        // marked instead.
        shade.push_back(light < 150 ? -1.0f : 1.0f - static_cast<float>(dim[0] + dim[1] + dim[2]) / light);
    }
    return shade;
}

// The controller grabs the upper-right tile: its row and column lift, and the strip below the
// row and the one left of the column lie over the tiles next to the band, darkest at the band
// and fading out across the whole neighbouring tile, with no hard edge inside it.
TEST_F(BoardHostingTest, ABandsStripsShadeTheNeighbouringTilesFromTheBandOutwards)
{
    ArtifactTile* grabbed = board->getTile(3, 3);
    board->_selectedTile = grabbed;
    board->liftSelectedTile(grabbed, true);
    board->_gridTouchManager->onGrab();
    ASSERT_TRUE(board->_lineGuidesShown);
    step(30);
    const Frame shaded = draw({scene});
    for (Sprite* strip : {board->_rowBandShadowBelow, board->_rowBandShadowAbove, board->_columnBandShadowLeft,
             board->_columnBandShadowRight}) {
        ASSERT_NE(strip, nullptr);
        // Hiding the strips alone, with no board update in between, leaves the lifted tiles as
        // they were, so the strips' shade is what sets the two frames apart.
        strip->setVisible(false);
    }
    const Frame bare = draw({scene});

    const float t = board->getTile(0, 1)->getPosition().x - board->getTile(0, 0)->getPosition().x;
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const Vec2 row3 = board->getTile(3, 0)->getPosition();
    const Vec2 column3 = board->getTile(0, 3)->getPosition();
    // The walk covers the neighbouring tile without its edges: the pitch less two units is about
    // 125.06, cut to 125, and 4 off leaves 121 pixels. Starting one unit and two pixels out from
    // the band's edge keeps clear of the border between the tiles.
    const int across = static_cast<int>(t - 2 * u) - 4;
    const struct {
        const char* strip;
        Vec2 from;
        Vec2 step;
    } strips[] = {
        // Down through the middle of the tile below the row's first tile.
        {"below the row", Vec2(row3.x + t / 2, row3.y - u - 2), Vec2(0, -1)},
        // Leftwards through the middle of the tile left of the column's lowest tile.
        {"left of the column", Vec2(column3.x - u - 2, column3.y + t / 2), Vec2(-1, 0)},
    };
    for (const auto& strip : strips) {
        SCOPED_TRACE(strip.strip);
        const std::vector<float> shade = stripShade(shaded, bare, strip.from, strip.step, across);
        ASSERT_GT(shade.front(), 0.6f) << "dark where it meets the band";
        EXPECT_NEAR(shade[shade.size() / 2], 0.37f, 0.08f) << "half as dark across the tile";
        float last = shade.front();
        for (std::size_t i = 1; i < shade.size(); ++i) {
            // Pixels too dark to judge are passed over, and last keeps the latest readable value,
            // so the next one is compared across the gap. The front value has passed the ASSERT
            // above, so last cannot start at -1.
            if (shade[i] < 0)
                continue;
            EXPECT_LT(std::abs(shade[i] - last), 0.05f) << "a hard edge " << i << " pixels out";
            EXPECT_LE(shade[i], last + 0.02f) << i << " pixels out";
            last = shade[i];
        }
        EXPECT_LT(last, 0.06f) << "gone by the far side of the tile";
    }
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
        // Points are numbered along the rows from the bottom: index 6 is row 1, column 2, and 15
        // is row 3, column 3, the upper right.
        ArtifactTile* tile = board->getTile(index / 4, index % 4);
        // A tile's position is its lower left corner, so half its size is added to reach the
        // centre.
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
    // An axis of -1 means that no line is held. Busy comes first and blocks everything, even an
    // available undo; a held line is next and is dropped. A free board undoes or, with nothing to
    // undo, presses the corner. The last column tells whether the touch in progress outlives the
    // press.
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
        // Puts the board back for the next case: a touch that was kept is cancelled, the timer
        // ended, and a started undo slide run to its end, within 300 frames.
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
        // The fills are added before the plate, so the plate is second from the end in both cases:
        // child 0 of 2 or child 2 of 4. The rank comes last, on top of it.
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
        // Lines are laid out by formatText(), so it has to run before the height is read. The
        // lower bound keeps the text from shrinking too far: with factor 5.5 the height must lie
        // between 3.5 and 5.5 font sizes.
        board->_prompt->formatText();
        EXPECT_LE(board->_prompt->getContentSize().height, fontSize * factor + 0.5f) << factor;
        EXPECT_GT(board->_prompt->getContentSize().height, fontSize * (factor - 2)) << factor;
    }
    board->_promptHeightFactor = 5.5f;

    const Color3B plain = board->_promptColour;
    const Color3B highlight(255, 0, 16);
    board->showColouredPrompt("tap <c>here</c> and <c>there</c>", highlight);
    board->_prompt->formatText();
    // Picks a skin that is not in use, so that the background colour, which plain text takes,
    // really changes.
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
    // A text set later takes the remembered colour as well, not just the labels that were
    // recoloured.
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
    // Each colour part becomes two hex digits, padded with a zero: 255, 0, 16 gives ff, 00, 10.
    // Each marked span gets a font tag of its own, and text without marks comes back as it went
    // in.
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
