/*
 * Drives the tutorial's opening animation frame by frame through a probe object and checks its
 * states, timings, sounds, touches and drawn pixels. Progress is read from introState: 1 while the
 * scene enters, 2 asleep, 3 waking, 4 and 5 the welcome and logo, 6 the curl, 7 the spin, 8 the
 * player's turn, then up to 13 as step 1 is requested. Tests move on by running frames until a
 * state is reached, under a frame limit, so a stuck intro fails instead of hanging. The order
 * matters: the entrance must finish before the snake sleeps, and a press is what takes it from 2
 * to 3. Later tests cover the game-over shade, controller prompts, blanked art and leaving the
 * scene midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/core/Action.h"
#include "engine/core/Touch.h"
#include "engine/ui/RichText.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/board/GridOverlay.h"
#include "game/scenes/SpriteSheets.h"
#include "game/ui/ControllerPrompt.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "engine/core/Controller.h"
#include "engine/core/EventDispatcher.h"
#include "engine/renderer/Renderer.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {
namespace {

// Shared steps on top of the tutorial fixture: bring the intro to its waiting state, tap the
// scene, and look up what was heard or loaded.
class TutorialIntroTest : public TutorialTest {
protected:
    // A scene made for the intro, its snake asleep.
    TutorialProbe* asleep()
    {
        // The expectation is not fatal, so the probe is returned even if state 2 was not reached
        // within 20 frames; the calling test then fails on its own checks too.
        TutorialProbe* tutorial = make(0);
        EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 2; }, 20));
        return tutorial;
    }

    // A finger pressed and lifted at the point of the scene.
    static void press(TutorialProbe* tutorial, const Vec2& at)
    {
        // The scene's handlers are called directly. As with a dispatched touch, the end is
        // delivered only if the beginning was claimed.
        Touch touch;
        // The point is given in scene coordinates, while the touch is filled with UI coordinates,
        // so it has to be converted first.
        const Vec2 view = Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(7, view.x, view.y);
        if (tutorial->sceneTouchBegan(&touch, nullptr))
            tutorial->sceneTouchEnded(&touch, nullptr);
    }

    static Vec2 screenMiddle()
    {
        // Central only across the width: the height is nine tenths of the window, so a 600 by 1000
        // window gives (300, 900).
        const Size window = Director::getInstance()->getWinSizeInPixels();
        return Vec2(window.width / 2, window.height * 0.9f);
    }

    static int count(const TutorialProbe* tutorial, int sound)
    {
        // Goes through the whole record kept since the probe was made, so a result of 1 also
        // proves that the sound was not repeated.
        return static_cast<int>(std::count_if(tutorial->heard.begin(), tutorial->heard.end(),
            [sound](const TutorialProbe::HeardSound& heard) { return heard.id == sound; }));
    }

    static SpriteFrame* frameNamed(const std::string& name)
    {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

// The intro's sheets are decoded on the loader thread from the moment the scene is made, while
// it enters, and are in when the snake first moves.
TEST_F(TutorialIntroTest, TheIntroSheetsAreDecodedWhileTheSceneEnters)
{
    const std::vector<std::string> sheets = {"snake/snake-intro-0", "snake/snake-intro-4", "snake/snake-wake-up-0",
                                             "snake/snake-wake-up-8"};
    const auto allReady = [&] {
        return std::all_of(sheets.begin(), sheets.end(), [](const std::string& sheet) { return isSpriteSheetReady(sheet); });
    };
    // The entrance is left open here; the test ends it itself with onTransitionInFinished, which
    // lets it look at the loading before the intro starts.
    TutorialProbe* tutorial = makeEntering(0);
    // The loader thread takes what the machine gives it; the frames that wait for it stand still.
    EXPECT_TRUE(tilvan::test::stepUntil(allReady, [] { Director::getInstance()->getScheduler()->update(0.0f); }))
        << "decoded while the scene enters";
    // Still 1 because the waiting loop passed zero seconds to the scheduler and the entrance has
    // not been reported as over.
    EXPECT_EQ(tutorial->introState, 1);
    tutorial->onTransitionInFinished();
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 2; }, 20));
    EXPECT_TRUE(allReady());
    // A decoded sheet is not enough for the animation: its frames must also be found by name in
    // the frame cache.
    EXPECT_NE(frameNamed("snake-wake-up-shadow-000.png"), nullptr);
}

// Holds the entrance open and shows that passing time alone does not start the intro.
TEST_F(TutorialIntroTest, NothingMovesBeforeTheEntranceIsOver)
{
    TutorialProbe* tutorial = makeEntering(0);
    ASSERT_NE(tutorial->introSnake, nullptr);
    // Twice the 20 frames in which the intro otherwise falls asleep, so staying at 1 shows it is
    // waiting for the entrance and not just slow.
    frames(tutorial, 40);
    EXPECT_EQ(tutorial->introState, 1);
    EXPECT_EQ(tutorial->tapLabel, nullptr);
    EXPECT_FALSE(tutorial->boardReady) << "the board's own frame waits too";
    EXPECT_TRUE(tutorial->introBusy);
    EXPECT_FALSE(tutorial->_cornerButton->isEnabled());
    tutorial->onTransitionInFinished();
    EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 2; }, 6));
}

// Follows the label's opacity and the snake's scale frame by frame, since the shape of each curve
// matters as well as its end.
TEST_F(TutorialIntroTest, TheTapLabelFadesInAndOneTapWakesTheSnakeWithASquash)
{
    TutorialProbe* tutorial = asleep();
    // Counts the frames until the label exists. With a kDt of 1/60, the expected 0.35 seconds is
    // 21 frames.
    int waited = 0;
    while (tutorial->tapLabel == nullptr && waited < 60) {
        frameWithActions(tutorial);
        ++waited;
    }
    ASSERT_NE(tutorial->tapLabel, nullptr);
    EXPECT_NEAR(waited, 0.35f / kDt, 1.5f);
    EXPECT_EQ(tutorial->tapLabel->getOpacity(), 0);
    frames(tutorial, 16);
    const int halfway = tutorial->tapLabel->getOpacity();
    // A quadratic ease-in has covered 0.5 * 0.5 = 0.25 of its way at half time, so about 64 of
    // 255; a linear fade would give about 128 and fail.
    EXPECT_NEAR(halfway, 255 * 0.25f, 12) << "ease-in at half the fade";

    // The snake rests at its own scale, not at 1, so the samples below are divided by this to
    // compare with the squash's factors.
    const float s = tutorial->introSnakeScale;
    press(tutorial, screenMiddle());
    EXPECT_EQ(tutorial->introState, 3);
    EXPECT_EQ(count(tutorial, 9), 1);
    std::vector<float> scales;
    // Starts from the half-faded value: a tap during the fade-in must fade out from there and not
    // jump to full opacity first.
    int lastOpacity = halfway;
    for (int frame = 0; frame < 16; ++frame) {
        frameWithActions(tutorial);
        scales.push_back(tutorial->introSnake->getScale() / s);
        // The label is removed once it has faded, which can happen inside this loop, so it is
        // looked up again each frame.
        if (tutorial->tapLabel != nullptr) {
            EXPECT_LE(tutorial->tapLabel->getOpacity(), lastOpacity) << frame;
            lastOpacity = tutorial->tapLabel->getOpacity();
        }
        // The second tap lands in the middle of the squash. A restart would show as a second sound
        // 9 below, or as a scale that has not settled.
        if (frame == 4)
            press(tutorial, screenMiddle());
    }
    frameWithActions(tutorial);
    // From 0.8 up to 1.1, down to 0.9 and back to 1 of the scale.
    EXPECT_GT(scales.front(), 0.8f);
    EXPECT_LT(scales.front(), 0.95f);
    const auto peak = std::max_element(scales.begin(), scales.end());
    EXPECT_NEAR(*peak, 1.1f, 0.02f);
    // The search starts at the peak because the squash also begins below 1; over all samples the
    // minimum would be the opening one, not the dip after the peak.
    const float dip = *std::min_element(peak, scales.end());
    EXPECT_LT(dip, 1.0f);
    EXPECT_GE(dip, 0.9f);
    EXPECT_FLOAT_EQ(tutorial->introSnake->getScale(), s);
    EXPECT_EQ(tutorial->tapLabel, nullptr) << "faded out over a quarter second";
    EXPECT_EQ(count(tutorial, 9), 1) << "a second tap does nothing";
    EXPECT_EQ(tutorial->introState, 3);
    EXPECT_TRUE(tutorial->introShadow->isVisible());
}

// Runs the whole sequence once for each order, as the text itself decides which of the two comes
// first.
TEST_F(TutorialIntroTest, TheWakeUpPlaysItsFramesThenTheWelcomeAndTheLogoInTheLanguagesOrder)
{
    for (bool logoFirst : {false, true}) {
        SCOPED_TRACE(logoFirst);
        // The marker at the front of the string is what isLogoFirst reports on. The texts are
        // replaced before the scene is made.
        useTexts({{"tut_0_welcomeTo", logoFirst ? "[logoFirst]Welcome to" : "Welcome to"}});
        TutorialProbe* tutorial = asleep();
        ASSERT_EQ(tutorial->isLogoFirst(), logoFirst);
        frames(tutorial, 40);
        press(tutorial, screenMiddle());
        int woken = 0;
        // The limit of 400 keeps a snake that never wakes from looping forever; the state check
        // after the loop then fails.
        while (tutorial->introState == 3 && woken < 400) {
            frameWithActions(tutorial);
            ++woken;
        }
        // 0.25 + 211 / 60 is about 3.77 seconds, or 226 frames when kDt is 1/60, with three frames
        // of slack either way.
        EXPECT_NEAR(woken * kDt, 0.25f + 211.0f / 60.0f, 3 * kDt) << "the squash and 211 frames";
        ASSERT_EQ(tutorial->introState, 4);
        ASSERT_NE(tutorial->logoSprite, nullptr);
        // On entering state 4 just one of the two is showing. The logo already exists and is
        // hidden, whereas the text is not created until its turn.
        EXPECT_EQ(tutorial->logoSprite->isVisible(), logoFirst);
        EXPECT_EQ(tutorial->welcomeText != nullptr, !logoFirst);
        // Zero means it was there from the start and -1 not seen yet, so the loop below records
        // the first frame on which the later one appears.
        int textAt = tutorial->welcomeText != nullptr ? 0 : -1;
        int logoAt = tutorial->logoSprite->isVisible() ? 0 : -1;
        for (int frame = 1; frame < 1200 && tutorial->introState == 4; ++frame) {
            frameWithActions(tutorial);
            if (textAt < 0 && tutorial->welcomeText != nullptr)
                textAt = frame;
            if (logoAt < 0 && tutorial->logoSprite->isVisible())
                logoAt = frame;
        }
        EXPECT_EQ(tutorial->introState, 5);
        ASSERT_GE(textAt, 0);
        ASSERT_GE(logoAt, 0);
        // With the logo first, logoAt is 0 and textAt some later frame; otherwise it is the other
        // way round. The failure message prints both.
        EXPECT_EQ(logoAt < textAt, logoFirst) << logoAt << " " << textAt;
        const float grid = tutorial->_gridRect.size.height;
        const float height = Director::getInstance()->getWinSizeInPixels().height;
        EXPECT_FLOAT_EQ(tutorial->welcomeText->getPosition().y, tutorial->bandY(logoFirst ? 0.325f : 0.65f));
        // The logo stands a fraction of the way up the space above the grid's height. With a grid
        // 400 high in a window of 1000, that is 790 when it comes first and 730 when it comes
        // second.
        EXPECT_FLOAT_EQ(tutorial->logoSprite->getPosition().y, grid + (height - grid) * (logoFirst ? 0.65f : 0.55f));
        EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 7; }, 400));
        EXPECT_EQ(tutorial->welcomeText, nullptr) << "the band took it";

        // Each sound on the frame that carries it.
        auto heardOn = [&](int id, SpriteFrame* frame, bool logo) {
            return std::any_of(tutorial->heard.begin(), tutorial->heard.end(), [&](const TutorialProbe::HeardSound& h) {
                return h.id == id && (logo ? h.logoFrame : h.snakeFrame) == frame;
            });
        };
        EXPECT_TRUE(heardOn(8, frameNamed("snake-intro-sleep-015.png"), false));
        EXPECT_TRUE(heardOn(10, frameNamed("snake-wake-up-014.png"), false));
        EXPECT_TRUE(heardOn(10, frameNamed("snake-wake-up-044.png"), false));
        EXPECT_TRUE(heardOn(18, frameNamed("tilvan-logo-anim-090.png"), true));
        // Together with the two checks above, this shows that sound 10 plays on those two frames
        // and on no other.
        EXPECT_EQ(count(tutorial, 10), 2);
    }
}

// Takes the intro from the spin to the player's own move and on to the request for step 1,
// checking on the way that the board comes out unchanged.
TEST_F(TutorialIntroTest, TheSnakeSpinsTheRowAFullTurnAndTheFirstMatchSendsItIntoStepOne)
{
    TutorialProbe* tutorial = asleep();
    // Pressed as soon as the snake sleeps, before the label has had time to appear, so the tap
    // does not depend on the label.
    press(tutorial, screenMiddle());
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 7; }, 2000));
    const auto before = types(tutorial);
    // The coil turns about its own middle: the anchor moved without moving the picture.
    const Vec2 centre = tutorial->introSnake->getPosition();
    // Moving the anchor shifts the node by the difference of the two offsets, scaled. With offsets
    // of 10 and 4 and a scale of 0.5, the position moves by 3 while the picture stays put.
    EXPECT_NEAR(centre.x, tutorial->introCentre.x + (tutorial->introTurnOffset.x - tutorial->introArtOffset.x) *
                                                        tutorial->introSnakeScale, 0.01f);
    EXPECT_NEAR(centre.y, tutorial->introCentre.y + (tutorial->introTurnOffset.y - tutorial->introArtOffset.y) *
                                                        tutorial->introSnakeScale, 0.01f);
    // The spin moves the row through a touch of the intro's own, which exists during state 7 and
    // is gone again at state 8.
    ASSERT_NE(tutorial->introTouch, nullptr);
    int spun = 0;
    float farthest = 0;
    while (tutorial->introState == 7 && spun < 400) {
        frameWithActions(tutorial);
        // The layer exists only while a line is being moved. The absolute value keeps the check
        // independent of the direction of travel.
        if (tutorial->_movingLineLayer != nullptr)
            farthest = std::max(farthest, std::abs(tutorial->_movingLineLayer->getPosition().x));
        ++spun;
    }
    // 324 degrees at 210 a second and the last 36 at 150 a second make the full 360: about 1.54 +
    // 0.24 = 1.78 seconds.
    EXPECT_NEAR(spun * kDt, 324.0f / 210.0f + 36.0f / 150.0f, 2 * kDt);
    EXPECT_GT(farthest, tutorial->_tileSize) << "the row travelled with the turn";
    EXPECT_EQ(tutorial->introState, 8);
    EXPECT_FALSE(tutorial->introBusy);
    EXPECT_EQ(tutorial->introTouch, nullptr);
    // The full turn is normalised to 0 and not left at 360 or -360.
    EXPECT_FLOAT_EQ(tutorial->introSnake->getRotation(), 0.0f);
    // The player already has control in state 8, while the dim and the backdrop are still fading;
    // the board is compared once both are gone.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introDim == nullptr && tutorial->introBackdrop == nullptr; }, 100));
    EXPECT_EQ(types(tutorial), before) << "a full turn leaves the row as it was";
    EXPECT_TRUE(tutorial->_cornerButton->isEnabled());

    // Row 1 is 0 1 0 0: one cell to the left makes the first match.
    ASSERT_EQ(types(tutorial)[1], (std::vector<int>{0, 1, 0, 0}));
    // The row becomes 1 0 0 0, its first tile wrapping round to the right end, which puts three
    // alike side by side.
    slideRow(tutorial, 1, 2, -1.0f);
    // At least 9, and not exactly 9, so the wait also succeeds if the state has already moved on.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState >= 9; }, 400));
    EXPECT_EQ(tutorial->hintArrowRow, nullptr);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 10; }, 400));
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 13; }, 2000));
    EXPECT_EQ(tutorial->getStepIndex(), 1);
    EXPECT_TRUE(tutorial->stepRequest);
    ASSERT_NE(tutorial->introSnake, nullptr) << "it stays, showing the roll-out's last frame";
    EXPECT_FALSE(isSpriteSheetReady("snake/snake-wake-up-0")) << "the intro's sheets go with step 0";
    // The cached texture has to go along with the sheet's ready mark, or its memory would stay in
    // use after the intro.
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("snake/snake-wake-up-0.png"), nullptr);
    // Reaching state 13 only requests the step; its beginning is recorded separately, so it is
    // waited for here.
    EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 1; }, 600));
}

// Drawn with the intro's art out of the way, step 0 shows row 1 alone: the backdrop covers the
// other rows as it covers the screen around the grid.
TEST_F(TutorialIntroTest, StepZeroShowsRowOneAlone)
{
    TutorialProbe* tutorial = make(0);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady && tutorial->_refillQueue.empty(); }, 600));
    frames(tutorial, 20);
    // Some of these may not exist at this moment, hence the null check. The list's type is spelled
    // out because the pointers are of different node classes.
    for (Node* art : std::initializer_list<Node*>{tutorial->introBackdrop, tutorial->introSnake, tutorial->introShadow,
             tutorial->tapLabel, tutorial->welcomeText, tutorial->introDim})
        if (art != nullptr)
            art->setVisible(false);
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    // Since introBackdrop itself is hidden, the colour expected on the other rows has to come from
    // the cells.
    const Color3B backdrop = getSkinTileColor(skin, static_cast<TileType>(tutorial->backdropTileType));
    const float t = tutorial->_tileSize;
    // Samples each cell away from its centre. With tiles of 100, row 1 and column 2 are read at
    // (220, 125) from the grid's origin.
    const auto at = [&](int row, int column) {
        const Vec2 p = tutorial->_gridRect.origin + Vec2((column + 0.2f) * t, (row + 0.25f) * t);
        return frame.fromBottom(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(showsColour(at(1, column), getSkinTileColor(skin, tutorial->getTile(1, column)->getTypeOnSide(0))));
        for (int row : {0, 2, 3})
            EXPECT_TRUE(showsColour(at(row, column), backdrop)) << "row " << row;
    }
}

// Only the row the intro shows is heard landing: its four cells, each once for the blank the
// board opens with and once for the tile the intro puts there. From the first guided step every
// landing is heard, the sixteen blanks at least.
TEST_F(TutorialIntroTest, TheIntroBoardIsHeardLandingInItsOneRowOnly)
{
    constexpr int kLanding = 74;
    struct Case {
        int step;
        int landings;
    };
    // Step 0 expects exactly 4 cells * 2 landings = 8, while step 1 has a lower bound of 4 * 4 =
    // 16.
    for (const Case& c : {Case{0, 8}, Case{1, 16}}) {
        TutorialProbe* tutorial = make(c.step);
        // The queue of rewrites must be empty as well, as the intro's own tiles land after the
        // blanks they replace.
        ASSERT_TRUE(runUntil(tutorial, [&] {
            return tutorial->boardReady && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty();
        }, 600));
        // Extra frames let any late landing be heard; without them the exact count for step 0
        // could pass too early.
        frames(tutorial, 30);
        if (c.step == 0)
            EXPECT_EQ(count(tutorial, kLanding), c.landings);
        else
            EXPECT_GE(count(tutorial, kLanding), c.landings);
    }
}

// Tries a sideways drag on each locked row, then an upward and a sideways drag on row 1, with the
// tiles' own touch handlers called directly.
TEST_F(TutorialIntroTest, StepZeroLetsOnlyRowOneSlideAndOnlySideways)
{
    TutorialProbe* tutorial = make(0);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady && tutorial->_refillQueue.empty(); }, 600));
    // The intro blocks play until its spin is over; clearing the flag by hand gives the touches a
    // board that listens without playing through the intro.
    tutorial->introBusy = false;
    frames(tutorial, 20);
    const auto before = types(tutorial);
    GridOverlay* overlay = tutorial->getGridOverlay();
    ASSERT_NE(overlay, nullptr);
    // Presses the middle of a cell, drags by the given distance and lets go. Returns whether the
    // press selected a tile and where the moving layer stood.
    auto touchAndDrag = [&](int row, int column, const Vec2& by) {
        ArtifactTile* tile = tutorial->getTile(row, column);
        const Vec2 start = tutorial->_gridRect.origin +
                           Vec2((column + 0.5f) * tutorial->_tileSize, (row + 0.5f) * tutorial->_tileSize);
        Touch touch;
        const Vec2 view = Director::getInstance()->convertToUI(start);
        touch.setTouchInfo(3, view.x, view.y);
        tutorial->tileTouchBegan(tile, &touch);
        const bool selected = tutorial->_selectedTile != nullptr;
        const Vec2 moved = Director::getInstance()->convertToUI(start + by);
        touch.setTouchInfo(3, moved.x, moved.y);
        tutorial->tileTouchMoved(tile, &touch);
        // Read before the touch ends, while the layer still shows the drag. No layer at all counts
        // as no movement.
        const Vec2 layer = tutorial->_movingLineLayer != nullptr ? tutorial->_movingLineLayer->getPosition() : Vec2();
        tutorial->tileTouchEnded(tile, &touch);
        frames(tutorial, 40);
        return std::pair{selected, layer};
    };
    for (int row : {0, 2, 3}) {
        // Two holders are added because the refused press and the refused move release one each;
        // with a single release the overlay would still be shown.
        overlay->retainShown();
        overlay->retainShown();
        const auto [selected, layer] = touchAndDrag(row, 1, Vec2(tutorial->_tileSize, 0));
        EXPECT_FALSE(selected) << row;
        EXPECT_EQ(types(tutorial), before) << row;
        EXPECT_TRUE(overlay->isHidden()) << "began and moved each let one holder go";
    }
    const Vec2 above = tutorial->getTile(2, 1)->getPosition();
    // An upward drag of one and a half tiles would be enough to move a column. The tile is still
    // selected, but the layer gets no sideways offset and the tile above stays.
    const auto [selected, layer] = touchAndDrag(1, 1, Vec2(0, 1.5f * tutorial->_tileSize));
    EXPECT_TRUE(selected);
    EXPECT_EQ(layer.x, 0.0f);
    EXPECT_EQ(tutorial->getTile(2, 1)->getPosition(), above) << "no column moves";
    EXPECT_EQ(types(tutorial), before);

    // Sideways the row slides, wrapping round, and the hint row and the coil follow it.
    tutorial->introState = 8;
    tutorial->introSnake->setRotation(350.0f);
    const float width = Director::getInstance()->getWinSizeInPixels().width;
    // The drag starts on the last column and goes right, so the tile that leaves the grid must
    // come back in at column 0.
    ArtifactTile* tile = tutorial->getTile(1, 3);
    const Vec2 start = tutorial->_gridRect.origin + Vec2(3.5f * tutorial->_tileSize, 1.5f * tutorial->_tileSize);
    Touch touch;
    Vec2 view = Director::getInstance()->convertToUI(start);
    touch.setTouchInfo(4, view.x, view.y);
    tutorial->tileTouchBegan(tile, &touch);
    const Vec2 base = tutorial->arrowBasePosition;
    // The angle is remembered when the touch begins, and the drag turns the coil from there and
    // not from its latest angle.
    EXPECT_FLOAT_EQ(tutorial->introSnakeRotation, 350.0f);
    view = Director::getInstance()->convertToUI(start + Vec2(tutorial->_tileSize, 0));
    touch.setTouchInfo(4, view.x, view.y);
    tutorial->tileTouchMoved(tile, &touch);
    // The move only shifts the row; this update is what carries the hint row and the coil along.
    tutorial->update(kDt);
    // The share of the row's full length that has been dragged. With a grid 420 wide and a unit of
    // 10, a layer at 100 gives 100 / 400 = 0.25.
    const float u = tutorial->_movingLineLayer->getPosition().x / (tutorial->_gridRect.size.width - 2 * tutorial->_unit);
    EXPECT_GT(u, 0.0f);
    EXPECT_NEAR(tutorial->hintArrowRow->getPosition().x, base.x + width * u, 0.01f);
    // With u at 0.25 this is 350 + 90 = 440 degrees, and 440 - 360 = 80 is expected: the same
    // direction, kept between -360 and 360.
    const float a = 350.0f + 360.0f * u;
    EXPECT_NEAR(tutorial->introSnake->getRotation(), std::fmod(a, 720.0f) - 360.0f, 0.01f);
    EXPECT_GE(tutorial->introSnake->getRotation(), -360.0f);
    EXPECT_LE(tutorial->introSnake->getRotation(), 360.0f);
    tutorial->tileTouchEnded(tile, &touch);
    frames(tutorial, 40);
    const std::vector<int> row = before[1];
    // A row of 0 1 0 0 becomes 0 0 1 0, which has no three alike side by side, so the slide stays
    // as it was made.
    EXPECT_EQ(types(tutorial)[1], (std::vector<int>{row[3], row[0], row[1], row[2]})) << "the end tile wrapped round";
}

// Goes through the three ways a touch on the shade can end: by controller, lifted outside the
// grid, and lifted inside.
TEST_F(TutorialIntroTest, TheGameOverShadeDarkensUnderAFingerAndALiftInsideRestarts)
{
    TutorialProbe* tutorial = make(1);
    ASSERT_TRUE(tutorial->showGameOverOverlay());
    RectangleSprite* shade = tutorial->_gameOverShade;
    const Rect grid = tutorial->_gridRect;
    const Vec2 inside(grid.origin.x + grid.size.width / 2, grid.origin.y + grid.size.height / 2);
    // Just above the grid's top edge and still at its middle across, so only the height decides
    // that it is outside.
    const Vec2 outside(inside.x, grid.getMaxY() + 40);
    auto put = [](Touch& touch, const Vec2& at) {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(2, view.x, view.y);
    };

    Touch controller;
    controller.setFakeTouch(true);
    put(controller, inside);
    EXPECT_TRUE(tutorial->sceneTouchBegan(&controller, nullptr));
    // 191 is three quarters of 255, the shade at rest; a pressing finger raises it to 229, about
    // nine tenths.
    EXPECT_EQ(shade->getOpacity(), 191) << "a controller's touch is claimed without shading";

    Touch finger;
    put(finger, inside);
    EXPECT_TRUE(tutorial->sceneTouchBegan(&finger, nullptr));
    EXPECT_EQ(shade->getOpacity(), 229);
    // Leaving the grid takes the shade back to rest before the finger is lifted, and that lift
    // must not restart.
    put(finger, outside);
    tutorial->sceneTouchMoved(&finger, nullptr);
    EXPECT_EQ(shade->getOpacity(), 191);
    tutorial->sceneTouchEnded(&finger, nullptr);
    EXPECT_TRUE(tutorialCalls.empty()) << "lifted outside";

    Touch again;
    put(again, inside);
    tutorial->sceneTouchBegan(&again, nullptr);
    tutorial->sceneTouchEnded(&again, nullptr);
    // One entry, equal to the step the tutorial was made with, so the restart happens once and for
    // the same step.
    EXPECT_EQ(tutorialCalls, std::vector<int>{1});
}

// Checks which side each name picks and where the prompt stands, then what the last argument does
// to the prompt on the other side.
TEST_F(TutorialIntroTest, ControllerPromptsStandHalfwayAcrossTheMarginsAndTheOtherSettles)
{
    TutorialProbe* tutorial = make(1);
    const float window = Director::getInstance()->getWinSize().width;
    const float playable = LayoutMetrics::getInstance()->getPlayableSize().width;
    const float middle = tutorial->_gridRect.origin.y + tutorial->_gridRect.size.height / 2;
    struct Case {
        std::string side;
        bool left;
    };
    // Only the exact lower-case "left" picks the left side. A capital letter or an empty name
    // falls to the right.
    for (const Case& c : {Case{"left", true}, Case{"right", false}, Case{"Left", false}, Case{"", false}}) {
        tutorial->showControllerPrompt("text", "dpad", c.side, 1.0f);
        ControllerPrompt* shown = c.left ? tutorial->controllerPromptA : tutorial->controllerPromptB;
        ASSERT_NE(shown, nullptr) << c.side;
        // Each margin is half the difference of the widths, and its middle a quarter. A window of
        // 1600 with 1000 playable has margins of 300, giving 150 and 1450.
        const float x = c.left ? (window - playable) / 4 : window - (window - playable) / 4;
        EXPECT_EQ(shown->getPosition(), Vec2(x, middle)) << c.side;
    }
    // Shown on the right with nothing asked of the left: the left one fades out.
    tutorial = make(1);
    tutorial->promptSelectTile("left", 1.0f);
    // The last argument is the opacity the other prompt settles at: 0.0 fades the left one out,
    // and 1.0 further down leaves the right one showing.
    tutorial->promptHoldToDrag("right", 0.0f);
    frames(tutorial, 80);
    EXPECT_EQ(tutorial->controllerPromptA->getOpacity(), 0);
    EXPECT_EQ(tutorial->controllerPromptB->getOpacity(), 255);
    tutorial->promptSelectTile("left", 1.0f);
    frames(tutorial, 80);
    EXPECT_EQ(tutorial->controllerPromptA->getOpacity(), 255);
    EXPECT_EQ(tutorial->controllerPromptB->getOpacity(), 255) << "with 1.0 the other stays";
}

// Two kinds of lost art with different outcomes: without the wake-up the intro is skipped
// altogether, while without the logo it plays on.
TEST_F(TutorialIntroTest, WithoutItsArtTheIntroStartsTheFirstStepOrGoesOnWithoutTheLogo)
{
    {
        // The blanked files last as long as this block, so the scene is both made and run inside
        // it.
        BlankResources blank(dir / "blank-wake", {"snake/snake-wake-up-3.plist"});
        TutorialProbe* tutorial = make(0);
        ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getStepIndex() == 1; }, 20));
        EXPECT_EQ(tutorial->introSnake, nullptr);
        // The skipped intro must still undo what it holds back, the busy flag and the corner
        // button, or the player would be locked out of step 1.
        EXPECT_FALSE(tutorial->introBusy);
        EXPECT_TRUE(tutorial->_cornerButton->isEnabled());
        EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 1; }, 600));
    }
    {
        BlankResources blank(dir / "blank-logo",
            {"tilvan-logo/tilvanLogoAnim-0.plist", "tilvan-logo/tilvanLogoAnim-1.plist"});
        TutorialProbe* tutorial = asleep();
        EXPECT_EQ(tutorial->logoSprite, nullptr);
        press(tutorial, screenMiddle());
        // Reaching the spin shows that no state on the way waits for a logo that was never made.
        EXPECT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 7; }, 2000)) << tutorial->introState;
    }
}

// Replaces the scene while the intro still holds its touch; ten frames are well inside a spin of
// about 1.78 seconds.
TEST_F(TutorialIntroTest, LeavingMidSpinFreesTheIntrosTouch)
{
    TutorialProbe* tutorial = asleep();
    press(tutorial, screenMiddle());
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 7; }, 2000));
    frames(tutorial, 10);
    ASSERT_NE(tutorial->introTouch, nullptr);
    make(1);  // the intro's scene goes; the leak check holds the rest
}

// Left while the dim over the board fades out (the soak's seed 2): the fade ends with the scene
// and reaches into nothing of it.
TEST_F(TutorialIntroTest, LeavingWhileTheDimFadesEndsTheFadeWithTheScene)
{
    TutorialProbe* tutorial = asleep();
    press(tutorial, screenMiddle());
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 8; }, 3000));
    // Without this check the test could pass without covering the case, as a finished fade leaves
    // nothing to end.
    ASSERT_NE(tutorial->introDim, nullptr) << "the dim is still fading";
    make(1);
    // Drops the autoreleased references now, so that objects of the old scene are not kept alive
    // by the pool and a fade still reaching for them would show.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(TutorialIntroTest, TheHomeRowLeavesTheTutorialCompleteInTheSlot)
{
    TutorialProbe* tutorial = make(1);
    tutorial->_popUpManager->goHome();
    // The fallback is false, so a key that was never written fails here as well as one that was
    // written as false.
    EXPECT_EQ(GameDataManager::getInstance()->slotSave.value(SaveKeys::tutorialComplete, false), true);
    EXPECT_EQ(menuCalls, 1);
}

// Draws the real scene twice and counts pixels by colour inside the areas where each part should
// be, so small differences in rendering do not matter.
TEST_F(TutorialIntroTest, TheSleepingSnakeAndThenTheLogoAndTheWelcomeDrawInTheirPlaces)
{
    TutorialProbe* tutorial = asleep();
    // Enough for the label's delay and its whole fade: at 1/60 a frame, about 21 and then 32
    // frames.
    frames(tutorial, 64);
    ASSERT_NE(tutorial->tapLabel, nullptr);
    ASSERT_EQ(tutorial->tapLabel->getOpacity(), 255);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const Color3B backdrop = getSkinTileColor(skin, TileType::circle);
    auto near = [](const Pixel& p, const Color3B& c, int slack) {
        return std::abs(p[0] - c.r) <= slack && std::abs(p[1] - c.g) <= slack && std::abs(p[2] - c.b) <= slack;
    };
    // Counts the pixels in a box that pass the test. The box is cut to the frame first, as a label
    // or logo may reach past its edge.
    auto countIn = [](const Frame& frame, const Rect& box, auto&& test) {
        int found = 0;
        for (int y = std::max(0, static_cast<int>(box.getMinY())); y < std::min(kHeight, static_cast<int>(box.getMaxY())); ++y)
            for (int x = std::max(0, static_cast<int>(box.getMinX())); x < std::min(kWidth, static_cast<int>(box.getMaxX())); ++x)
                found += test(frame.fromBottom(x, y)) ? 1 : 0;
        return found;
    };
    auto draw = [&] {
        return drawFrame([&](Renderer* renderer) { scene->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY); });
    };
    {
        const Frame frame = draw();
        // The coil, white, around the middle of the screen, over the backdrop's colour.
        const Vec2 middle = tutorial->introCentre;
        // The box runs from 50 below the middle to 200 above it, 75000 pixels in all, of which the
        // coil must fill more than 3000 and the backdrop more than 20000.
        const Rect around(middle.x - 150, middle.y - 50, 300, 250);
        const int white = countIn(frame, around, [&](const Pixel& p) { return near(p, Color3B::WHITE, 12); });
        const int coloured = countIn(frame, around, [&](const Pixel& p) { return near(p, backdrop, 3); });
        EXPECT_GT(white, 3000) << "the snake";
        EXPECT_GT(coloured, 20000) << "the backdrop";
        const Rect label = tutorial->tapLabel->getBoundingBox();
        EXPECT_GT(countIn(frame, label, [&](const Pixel& p) { return !near(p, backdrop, 3); }), 100) << "the tap label";
    }
    press(tutorial, screenMiddle());
    // State 5 alone is not enough: the logo's animation must be done too, since it is the last
    // frame that is measured.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 5 && tutorial->logoAnimation->isDone(); }, 1200));
    ASSERT_NE(tutorial->welcomeText, nullptr);
    const Frame frame = draw();
    const Color3B logoColour = getSkinBackgroundColor(skin);
    EXPECT_GT(countIn(frame, tutorial->logoSprite->getBoundingBox(), [&](const Pixel& p) { return near(p, logoColour, 6); }),
        500) << "the logo's last frame";
    EXPECT_GT(countIn(frame, tutorial->welcomeText->getBoundingBox(), [&](const Pixel& p) { return !near(p, backdrop, 3); }),
        200) << "the welcome text";
    EXPECT_LT(tutorial->welcomeText->getPosition().y, tutorial->logoSprite->getPosition().y) << "the logo above the words";
}

// The shadow lies under the snake, dropped a little right and down, from the wake-up to the
// roll-out: while the snake talks, curls up and spins, what it draws goes where the snake goes.
TEST_F(TutorialIntroTest, TheShadowFollowsTheSnakeThroughTheCurlAndTheSpin)
{
    TutorialProbe* tutorial = asleep();
    press(tutorial, screenMiddle());
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 4; }, 600));
    // The middle of the pixels the node alone draws over the clear colour.
    auto middleOf = [&](Node* node, int* drawn) {
        const Frame frame = drawFrame([&](Renderer* renderer) {
            node->visit(renderer, tutorial->getTransformToWorld(), Node::FLAGS_TRANSFORM_DIRTY);
        });
        double x = 0, y = 0;
        *drawn = 0;
        for (int row = 0; row < frame.height; ++row)
            for (int column = 0; column < frame.width; ++column)
                if (!showsColour(frame.fromBottom(column, row), Color3B(0, 0, 255), 8)) {
                    x += column;
                    y += row;
                    ++*drawn;
                }
        return *drawn > 0 ? Vec2(static_cast<float>(x / *drawn), static_cast<float>(y / *drawn)) : Vec2::ZERO;
    };
    const Size art = tutorial->introSnake->getContentSize();
    const float s = tutorial->introSnakeScale;
    // The offset is a share of the art's size: for art of 1600 by 360 at a scale of 0.5, it is 5
    // to the right and 8 down.
    const Vec2 drop(art.width * 10.0f / 1600.0f * s, -art.height * 16.0f / 360.0f * s);
    // A failed ASSERT in here leaves only this lambda, so the later positions are still checked.
    auto expectUnderTheSnake = [&](const char* when) {
        SCOPED_TRACE(when);
        int snakePixels = 0;
        int shadowPixels = 0;
        const Vec2 snake = middleOf(tutorial->introSnake, &snakePixels);
        const Vec2 shadow = middleOf(tutorial->introShadow, &shadowPixels);
        ASSERT_GT(snakePixels, 2000);
        EXPECT_NEAR(shadowPixels, snakePixels, snakePixels / 5) << "the same outline";
        EXPECT_NEAR(shadow.x, snake.x + drop.x, 3.0f);
        EXPECT_NEAR(shadow.y, snake.y + drop.y, 3.0f);
    };
    expectUnderTheSnake("talking");
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 6; }, 1200));
    frames(tutorial, 40);
    expectUnderTheSnake("halfway through the curl");
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 7; }, 200));
    // The angles fall as the coil turns, so each wait carries on from the one before. The expected
    // drop stays the same throughout: the shadow must not swing round with the snake.
    for (float turned : {-90.0f, -180.0f, -300.0f}) {
        ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introSnake->getRotation() <= turned; }, 200));
        expectUnderTheSnake("spinning");
    }
    // Still spinning after the last sample, so all three were taken during the turn.
    EXPECT_EQ(tutorial->introState, 7);
}

TEST_F(TutorialIntroTest, AnyControllerKeyWakesTheSnakeAndARemoteGetsItsOwnPrompts)
{
    Director* director = Director::getInstance();
    // Key events reach the tutorial through the dispatcher, so it is switched on for this test and
    // off again at the end.
    director->getEventDispatcher()->setEnabled(true);
    tilvan::test::NamedPadPlatform platform;
    platform.names[501] = "siriSecondGen";
    // The platform is a local object held by pointer, so the previous one must be put back before
    // the test returns.
    GameControllerPlatform* previous = GameControllerPlatform::setInstance(&platform);
    ControllerManager::instance().updateControllerType(nullptr);

    TutorialProbe* tutorial = asleep();
    Controller::addConnectedController(501);
    // The controller just connected is the last in the list.
    Controller* remote = Controller::allControllers.back();
    remote->onButtonEvent(Controller::BUTTON_X, true, false, 1.0f);
    remote->onButtonEvent(Controller::BUTTON_X, false, false, 0.0f);
    EXPECT_EQ(tutorial->introState, 3) << "a key wakes it as a tap does";
    EXPECT_EQ(count(tutorial, 9), 1);
    // The key press has also marked a controller as active, and the name given to 501 has made it
    // count as a remote; the prompts below need both.
    ASSERT_TRUE(GCGridTouchManager::isControllerActive());
    ASSERT_TRUE(ControllerManager::instance().isSiriRemote());

    // Once the dim band has gone, the remote is shown the joystick on the left only.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->introState == 8 && tutorial->introDim == nullptr; }, 2500));
    ASSERT_NE(tutorial->controllerPromptA, nullptr);
    EXPECT_EQ(tutorial->controllerPromptB, nullptr);
    // A tile touch on a remote asks for the trigger on the right and the swipe on the left.
    ArtifactTile* tile = tutorial->getTile(1, 0);
    Touch touch;
    touch.setFakeTouch(true);
    const Vec2 view = director->convertToUI(tile->getPosition());
    touch.setTouchInfo(5, view.x, view.y);
    tutorial->tileTouchBegan(tile, &touch);
    ASSERT_NE(tutorial->controllerPromptB, nullptr);
    tutorial->tileTouchEnded(tile, &touch);

    // Other controllers get neither: the prompts their step started with stay.
    ControllerManager::instance().updateControllerType(nullptr);
    TutorialProbe* plain = make(1);
    plain->controllerHints = true;
    ASSERT_NE(plain->controllerPromptA, nullptr);
    ASSERT_NE(plain->controllerPromptB, nullptr);
    // The texts are kept before the touch, since a changed prompt could still be the same object
    // with a new label.
    const std::string left = plain->controllerPromptA->getLabel()->getString();
    const std::string right = plain->controllerPromptB->getLabel()->getString();
    ArtifactTile* other = plain->getTile(1, 1);
    plain->tileTouchBegan(other, &touch);
    EXPECT_EQ(plain->controllerPromptA->getLabel()->getString(), left);
    EXPECT_EQ(plain->controllerPromptB->getLabel()->getString(), right);
    plain->tileTouchEnded(other, &touch);

    // The controller is removed while the platform that names it is still in place; then the
    // platform is restored and the type worked out afresh for later tests.
    Controller::removeDisconnectedController(501);
    GameControllerPlatform::setInstance(previous);
    ControllerManager::instance().updateControllerType(nullptr);
    director->getEventDispatcher()->setEnabled(false);
}

} // namespace
} // namespace engine::test
