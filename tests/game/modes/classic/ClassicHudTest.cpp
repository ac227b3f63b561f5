/*
 * Checks the classic scene's display and its tutorial prompts by stepping the scene by hand in
 * 1/64 s frames. A probe opens the scene's inner state and records its sounds; the fixture builds
 * a board, lets it settle, and the tests then set counters directly, refresh or step, and read
 * back labels, timers, drawn geometry or pixels. A test that changes the frame size must drop the
 * layout metrics before it builds its board, or the old layout is used. The banner test is the
 * exception to hand stepping: it runs the scene under the director, because banners go over the
 * running scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/ui/RichText.h"
#include "engine/base/AffineTransform.h"
#include "engine/scene/Scene.h"
#include "game/app/GameCenterAccessPoint.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterBanner.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/board/TileType.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicLevelGeometry.h"
#include "game/popups/ClassicDebugPopUp.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/ColorMath.h"
#include "game/visual/FillRect.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {
namespace {

constexpr float kHudStep = 1.0f / 64.0f;

// The classic scene with its display state in reach and its counter sounds kept.
class HudProbe : public ProbeClassicScene {
public:
    using BaseGameScene::_attentionEffects;
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_undoButton;
    using BaseGameScene::_gridOrigin;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_gridTop;
    using BaseGameScene::_powerUpSlots;
    using BaseGameScene::_prompt;
    using BaseGameScene::_promptPosition;
    using BaseGameScene::_removeSnakeWhenIdle;
    using BaseGameScene::_screenFill;
    using BaseGameScene::_topBandHeight;
    using BaseGameScene::_unit;
    using ClassicGameScene::advanceTutorialOnMatch;
    using ClassicGameScene::autoChecksEnabled;
    using ClassicGameScene::bringInSpecialGoal;
    using ClassicGameScene::classicTutorialStep;
    using ClassicGameScene::fillRectsPopIndex;
    using ClassicGameScene::fitScoreLabel;
    using ClassicGameScene::lastClearType;
    using ClassicGameScene::getLevelText;
    using ClassicGameScene::levelLineCentre;
    using ClassicGameScene::levelLineEraseTimer;
    using ClassicGameScene::levelLineNode;
    using ClassicGameScene::levelProgress;
    using ClassicGameScene::levelText;
    using ClassicGameScene::levelUpTutorialsCompleted;
    using ClassicGameScene::modeLabel;
    using ClassicGameScene::onFillRectExitStarted;
    using ClassicGameScene::onLevelUpFlash;
    using ClassicGameScene::pathTrace;
    using ClassicGameScene::patternSprite;
    using ClassicGameScene::pendingTutorialStep;
    using ClassicGameScene::pendingTutorialStepTimer;
    using ClassicGameScene::prepareForTutorial;
    using ClassicGameScene::rankButton;
    using ClassicGameScene::refreshFillRects;
    using ClassicGameScene::refreshLevelDisplay;
    using ClassicGameScene::removeSnake;
    using ClassicGameScene::restartFillRectCascade;
    using ClassicGameScene::scoreLabel;
    using ClassicGameScene::scoreLabelScale;
    using ClassicGameScene::scorePlusLabel;
    using ClassicGameScene::shownTutorialStep;
    using ClassicGameScene::specialBackground;
    using ClassicGameScene::splitTutorialPending;
    using ClassicGameScene::step17Pending;
    using ClassicGameScene::step31Pending;
    using ClassicGameScene::tutorialUnsplitCount;
    using ClassicGameScene::updateFillRectCascade;

    // Both overrides record and do not call the base, so a test can check which sounds were asked
    // for, in order, without playing them.
    void playMatchCounterSound(int id, float percent) override { counterSounds.emplace_back(id, percent); }
    void playHudSound(int id) override { sounds.push_back(id); }

    // The sound's id with the percent it was asked for at.
    std::vector<std::pair<int, float>> counterSounds;
    std::vector<int> sounds;
};

// Builds settled boards and gives the tests two ways of reading them: a pixel scan of the level
// line and the fill of a rect.
class ClassicHudTest : public ClassicSceneTest {
protected:
    // Every call makes a new scene and steps it until the opening animations are over, so what a
    // test then sees moving is its own doing.
    HudProbe* makeHud(GameMode mode = GameMode::classic, Rank rank = Rank::SilverI)
    {
        HudProbe* board = makeScene<HudProbe>(mode, rankSettings(rank, true));
        settle(board);
        // The score's pop-in and the line's draw-in.
        run(board, 1.1f);
        return board;
    }

    // Rounds to whole steps: 1.1 s is 70.4 steps and runs 70, while 0.7 s is 44.8 and runs 45.
    static void run(HudProbe* board, float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(std::lround(seconds / kHudStep)); ++frame)
            board->stepFrame(kHudStep);
    }

    // The widest run of the skin's background colour (the line's filled part) along the level
    // line's middle, through the point `into` pixels from the line's left end; {-1, -1} when that
    // point does not show it.
    static std::pair<int, int> filledSpan(const Frame& frame, HudProbe* board, float into)
    {
        const Color3B ink = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
        // Three tiles of 132.7587 px, about 398.3 px in all.
        const float length = 3.0f * 132.7587f;
        const int inside = static_cast<int>(board->levelLineCentre.x - length / 2 + into);
        // The row through the line's middle, whichever pixel row that falls on.
        int first = -1, last = -1;
        // Tries the row at the line's middle and its two neighbours and keeps the widest run
        // found.
        for (int y = static_cast<int>(board->levelLineCentre.y) - 1; y <= static_cast<int>(board->levelLineCentre.y) + 1; ++y) {
            // Allows 8 per channel, so small rounding in drawing does not break a run.
            const auto isInk = [&](int x) {
                const Pixel p = frame.fromBottom(x, y);
                return std::abs(p[0] - ink.r) <= 8 && std::abs(p[1] - ink.g) <= 8 && std::abs(p[2] - ink.b) <= 8;
            };
            if (!isInk(inside))
                continue;
            int from = inside, to = inside;
            // Grows the run from the starting pixel in both directions until the colour ends or
            // the 750 px frame does.
            while (from > 0 && isInk(from - 1))
                --from;
            while (to + 1 < 750 && isInk(to + 1))
                ++to;
            // The comparison is strict, so a single matching pixel does not replace the -1 pair
            // and reads as nothing found.
            if (to - from > last - first) {
                first = from;
                last = to;
            }
        }
        return {first, last};
    }

    // The part of a rect that is filled, from its first ClipSprite child. The -1 for none lies
    // outside the range of fills, so a comparison with an expected fill fails.
    static float clipOf(FillRect* rect)
    {
        for (Node* child : rect->getChildren())
            if (auto* clip = dynamic_cast<ClipSprite*>(child))
                return clip->clipPct;
        return -1.0f;
    }
};

// Pins the layout of the 750 px wide frame in numbers. A change in the layout's proportions shows
// up here first.
TEST_F(ClassicHudTest, TheHudStandsWhereTheLayoutPutsIt)
{
    HudProbe* board = makeHud();
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    Label* score = board->scoreLabel;
    ASSERT_NE(score, nullptr);
    // The font is made at 189.719 and drawn at two thirds, which is about 126.5 on screen.
    EXPECT_NEAR(score->getTTFConfig().fontSize, 189.719f, 0.01f);
    EXPECT_NEAR(board->scoreLabelScale, 0.6666667f, 1e-6f);
    EXPECT_NEAR(score->getScale(), 0.6666667f, 1e-4f);
    EXPECT_NEAR(score->getPositionX(), 375.0f, 0.01f);
    EXPECT_NEAR(score->getPositionY(), 1100.3255f, 0.01f);
    EXPECT_EQ(score->getColor(), getSkinBackgroundColor(skin));

    ASSERT_NE(board->levelText, nullptr);
    EXPECT_NEAR(board->levelText->getTTFConfig().fontSize, 35.0175f, 0.01f);
    // Opacity runs to 255, so this is about a quarter; the mode label and the pattern below stand
    // at about a half.
    EXPECT_EQ(board->levelText->getOpacity(), 63);

    ASSERT_NE(board->modeLabel, nullptr);
    EXPECT_EQ(board->modeLabel->getString(), LocManager::getInstance()->getText("mode_classic"));
    EXPECT_NEAR(board->modeLabel->getTTFConfig().fontSize, 36.5086f, 0.01f);
    EXPECT_NEAR(board->modeLabel->getPositionX(), 375.0f, 0.01f);
    EXPECT_NEAR(board->modeLabel->getPositionY(), 85.6197f, 0.01f);
    EXPECT_EQ(board->modeLabel->getOpacity(), 127);
    EXPECT_TRUE(board->modeLabel->isVisible());

    ASSERT_NE(board->patternSprite, nullptr);
    EXPECT_EQ(board->patternSprite->getOpacity(), 127);
    // The pattern has its opacity set but stays hidden in an ordinary run.
    EXPECT_FALSE(board->patternSprite->isVisible());
}

// From the first frame the screen around the grid wears the clear type's colour while the grid
// keeps its backing, and the score's ink reads on the fill; a skin change keeps both in step.
TEST_F(ClassicHudTest, TheScreenAroundTheGridWearsTheClearColour)
{
    // Built without makeHud, because the very first frame is what counts here and makeHud would
    // step past it.
    HudProbe* board = makeScene<HudProbe>(GameMode::classic, rankSettings(Rank::SilverI, true));
    const Vec2 o = board->_gridOrigin;
    const float g = board->_gridRect.size.width;
    // Draws a frame and reads it at both lower corners, in the margins left and right of the grid,
    // and just inside the grid. The frame is returned so the caller can read more from it.
    const auto expectFill = [&](const Color3B& fill, const Color3B& backing) {
        const Frame frame = draw({scene});
        for (const Vec2& at : {Vec2(2, 2), Vec2(747, 2), Vec2(o.x / 2, o.y + g / 2), Vec2(750 - o.x / 2, o.y + g / 2)})
            EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y)), fill))
                << "outside the grid at " << at.x << "," << at.y;
        // A point 1.5 px in from the grid's lower left corner, where the backing has to show.
        const Pixel grid = frame.fromBottom(static_cast<int>(o.x + 1.5f), static_cast<int>(o.y + 1.5f));
        EXPECT_TRUE(showsColour(grid, backing));
        // Guards against a fill and a backing so alike that the check before would pass for
        // either.
        EXPECT_FALSE(showsColour(grid, fill));
        return frame;
    };
    SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    EXPECT_EQ(board->_screenFill->getColor(), getSkinTileColor(skin, board->lastClearType));
    expectFill(getSkinTileColor(skin, board->lastClearType), getSkinBackgroundColor(skin));

    settle(board);
    run(board, 1.1f);
    Label* score = board->scoreLabel;
    const Color3B ink = score->getColor();
    EXPECT_EQ(ink, getSkinBackgroundColor(skin));
    // The distance is taken in Lab, which follows how different colours look to the eye, so it
    // stands for the score being readable on the fill.
    EXPECT_GT(colorDistanceLab(ink, board->_screenFill->getColor()), 20.0f);
    const Frame frame = expectFill(board->_screenFill->getColor(), getSkinBackgroundColor(skin));
    // The content size is unscaled, so the label's scale goes in to get the box that is really
    // drawn.
    const Size box(score->getContentSize().width * score->getScaleX(), score->getContentSize().height * score->getScaleY());
    // Counts the pixels in the score's box that carry its ink, which shows that the digits are
    // drawn and not merely coloured in the label's fields.
    int inked = 0;
    for (float x = score->getPositionX() - box.width / 2; x < score->getPositionX() + box.width / 2; x += 1.0f)
        for (float y = score->getPositionY() - box.height / 2; y < score->getPositionY() + box.height / 2; y += 1.0f)
            inked += showsColour(frame.fromBottom(static_cast<int>(x), static_cast<int>(y)), ink) ? 1 : 0;
    EXPECT_GT(inked, 200);

    for (SkinType other : {SkinType::tilvan3, SkinType::tilvan5}) {
        SCOPED_TRACE(static_cast<int>(other));
        LayoutMetrics::getInstance()->setCurrentSkin(other, false);
        // The metrics take the new skin first and the board then follows; the fill, the ink and
        // the backing are checked against the same skin.
        board->applySkinToTiles(other);
        EXPECT_EQ(board->_screenFill->getColor(), getSkinTileColor(other, board->lastClearType));
        EXPECT_EQ(score->getColor(), getSkinBackgroundColor(other));
        expectFill(getSkinTileColor(other, board->lastClearType), getSkinBackgroundColor(other));
    }
}

// The level text above the line belongs to classic runs below the tops of the tiers.
TEST_F(ClassicHudTest, TheLevelTextAndModeLabelFollowTheRun)
{
    const struct {
        GameMode mode;
        Rank rank;
        bool levelText;
        const char* modeKey;
    } cases[]{
        {GameMode::classic, Rank::SilverI, true, "mode_classic"},
        {GameMode::classic, Rank::GoldI, false, "mode_classic"},
        {GameMode::classic, Rank::Diamond, false, "mode_classic"},
        {GameMode::casual, Rank::SilverI, false, "mode_casual"},
    };
    for (const auto& c : cases) {
        HudProbe* board = makeHud(c.mode, c.rank);
        SCOPED_TRACE(valueOf(c.rank));
        ASSERT_NE(board->levelText, nullptr);
        EXPECT_EQ(board->levelText->isVisible(), c.levelText);
        EXPECT_EQ(board->modeLabel->getString(), LocManager::getInstance()->getText(c.modeKey));
    }
    // With the special ready the line is no longer the goal.
    HudProbe* board = makeHud();
    board->specialReady = true;
    // Setting the flag by hand does not redraw anything, so the display is refreshed before it is
    // read.
    board->refreshLevelDisplay();
    EXPECT_FALSE(board->levelText->isVisible());
}

TEST_F(ClassicHudTest, TheLevelTextCountsTheLevelBeingPlayed)
{
    HudProbe* board = makeHud();
    // With two levels done the third is in play, so the text has to contain a 3.
    board->specialsCompleted = 2;
    const std::string text = board->getLevelText();
    EXPECT_NE(text.find('3'), std::string::npos) << text;
    // The number's placeholder must be gone in either spelling, whichever one the language's text
    // uses.
    EXPECT_EQ(text.find("[X]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[x]"), std::string::npos) << text;
}

// The points pop in over the score, shrink away and give way to the new total.
TEST_F(ClassicHudTest, AScoringPassShowsThePointsThenTheTotal)
{
    HudProbe* board = makeHud();
    const float base = board->scoreLabelScale;
    // The scene's score already includes the 45 when the gain is shown, so the label can read "45"
    // first and 1045 at the end.
    board->score = 1000 + 45;
    board->showScoreGain(45);
    Label* score = board->scoreLabel;
    Label* plus = board->scorePlusLabel;
    EXPECT_EQ(score->getString(), "45");
    EXPECT_TRUE(plus->isVisible());
    EXPECT_EQ(score->getScale(), 0.0f);
    EXPECT_EQ(plus->getScale(), 0.0f);

    // Peaks are taken relative to the label's resting scale, so 1.25 means a quarter larger than
    // at rest.
    float pointsPeak = 0.0f, plusPeak = 0.0f, totalPeak = 0.0f;
    int plusStart = -1, totalAt = -1;
    // 96 steps are 1.5 s, which covers the points, the shrinking and the pop of the total.
    for (int frame = 1; frame <= 96; ++frame) {
        board->stepFrame(kHudStep);
        // The two texts "45" and "1045" tell the phases apart: peaks before the switch belong to
        // the points, those after it to the total.
        const bool total = score->getString() == std::to_string(board->getScore());
        if (total && totalAt < 0)
            totalAt = frame;
        if (!total)
            pointsPeak = std::max(pointsPeak, score->getScale() / base);
        else
            totalPeak = std::max(totalPeak, score->getScale() / base);
        if (plusStart < 0 && plus->getScale() > 0.0f)
            plusStart = frame;
        plusPeak = std::max(plusPeak, plus->getScale() / base);
    }
    EXPECT_NEAR(pointsPeak, 1.25f, 0.03f);
    EXPECT_NEAR(plusPeak, 1.25f, 0.03f);
    // 0.4 s of bump and 0.5 s of shrink, give or take the frames each phase rounds up to.
    EXPECT_NEAR(totalAt * kHudStep, 0.9f, 4 * kHudStep);
    // The plus sign starts an eighth of a second, 8 steps, after the points.
    EXPECT_NEAR(plusStart * kHudStep, 0.125f, 2 * kHudStep);
    // The total pops less far than the points did, by a tenth instead of a quarter.
    EXPECT_NEAR(totalPeak, 1.1f, 0.03f);
    EXPECT_NEAR(score->getScale(), base, 1e-4f);
    EXPECT_FALSE(plus->isVisible());
    EXPECT_EQ(score->getColor(), getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
}

// Works out the expected scale beside the scene with the same rule and compares the two for a
// short, a longer and an overlong score.
TEST_F(ClassicHudTest, AWideScoreShrinksByTenthsAtMostTenTimes)
{
    HudProbe* board = makeHud();
    const float limit = 0.9f * LayoutMetrics::getInstance()->getPlayableSize().width;
    const struct {
        int digits;
    } cases[]{{3}, {9}, {40}};
    for (const auto& c : cases) {
        // Every case begins at the unshrunk scale, which the expected value below starts from too.
        board->scoreLabelScale = 0.6666667f;
        board->scoreLabel->setString(std::string(static_cast<std::size_t>(c.digits), '8'));
        board->fitScoreLabel();
        const float width = board->scoreLabel->getContentSize().width;
        int expectedSteps = 0;
        float expected = 0.6666667f;
        // Shrinks by a tenth while the text is too wide, ten times at most. Ten steps leave 0.349
        // of the scale, about 0.232 in place of 0.667.
        while (expectedSteps < 10 && width * expected > limit) {
            expected *= 0.9f;
            ++expectedSteps;
        }
        SCOPED_TRACE(c.digits);
        EXPECT_NEAR(board->scoreLabelScale, expected, 1e-5f);
        EXPECT_NEAR(board->scoreLabel->getScale(), expected, 1e-5f);
        // Shows that the 40 digits really reach the limit of ten, so the limit itself is tested.
        if (c.digits == 40) {
            EXPECT_EQ(expectedSteps, 10);
        }
    }
}

// A damaged run object may hold no level length: the line then reads full, as the counter
// says, instead of dividing by zero. The rects count the level's clears even while the split
// lesson counts its unsplit tiles in quarters on the line and the circles.
TEST_F(ClassicHudTest, TheLevelFractionIsGuardedAndTheRectsCountTheClears)
{
    // One clear of 35 is about 0.029 but the rect shows 0.05, while none shows 0. In steps 24 to
    // 30 the line takes quarters: 2 unsplit give 0.5 and 7 are held at 1. The rect keeps to the
    // clears all the while.
    const struct {
        int clears, length, step, unsplit;
        float fraction, rectFill;
    } cases[]{
        {0, 35, 0, 0, 0.0f, 0.0f},
        {1, 35, 0, 0, 1.0f / 35.0f, 0.05f},
        {10, 35, 0, 0, 10.0f / 35.0f, 10.0f / 35.0f},
        {40, 35, 0, 0, 1.0f, 1.0f},
        {3, 0, 0, 0, 1.0f, 1.0f},
        {3, -2, 0, 0, 1.0f, 1.0f},
        {3, 35, 26, 2, 0.5f, 3.0f / 35.0f},
        {3, 35, 26, 7, 1.0f, 3.0f / 35.0f},
        {0, 35, 24, 1, 0.25f, 0.0f},
        {1, 35, 30, 4, 1.0f, 0.05f},
        {3, 0, 28, 1, 0.25f, 1.0f},
    };
    // One board serves every row of the table, since each case overwrites the four values that
    // matter.
    HudProbe* board = makeHud();
    ASSERT_FALSE(board->levelCircles.empty());
    ASSERT_FALSE(board->fillRects.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clears << "/" << c.length << " step " << c.step);
        board->clearCounter = c.clears;
        board->clearsToNextSpecial = c.length;
        board->classicTutorialStep = c.step;
        board->tutorialUnsplitCount = c.unsplit;
        EXPECT_FLOAT_EQ(board->levelProgress(), c.fraction);
        board->refreshFillRects();
        EXPECT_NEAR(clipOf(board->fillRects.front()), c.rectFill, 1e-5f);
        // The circles pick the new fraction up in the scene's own step, unlike the rects, which
        // were refreshed above.
        board->stepFrame(kHudStep);
        // The circle of the level in play has the index of the levels already completed.
        EXPECT_NEAR(board->levelCircles[static_cast<std::size_t>(board->specialsCompleted)]->fillAmount, c.fraction,
            1e-5f);
    }
}

TEST_F(ClassicHudTest, ThreeCirclesWithOneDoneShowFullCurrentAndEmpty)
{
    // Puts an empty saved run into the slot before the scene is built.
    slot()[SaveKeys::classicRun] = nlohmann::json::object();
    HudProbe* board = makeHud(GameMode::classic, Rank::SilverI);
    ASSERT_GE(board->levelCircles.size(), 3u);
    board->specialsCompleted = 1;
    // 7 clears of a level of 35 are the 0.2 expected on the middle circle; the one before it is
    // full and the one after it empty.
    board->clearCounter = 7;
    board->refreshLevelDisplay();
    const std::vector<FillToggle*>& circles = board->levelCircles;
    EXPECT_FLOAT_EQ(circles[0]->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(circles[1]->fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(circles[2]->fillAmount, 0.0f);
}

// Each rect pops in 0.25 s after the one before; from the sixth on each pop takes 0.85 of
// the last. The cascade holds the automatic checks until it ends.
TEST_F(ClassicHudTest, TheCascadePopsTheRectsInTurn)
{
    HudProbe* board = makeHud();
    board->specialsCompleted = 7;
    board->placeRectLineFill();
    const int count = static_cast<int>(board->fillRects.size());
    ASSERT_EQ(board->getLevel(), 9);
    ASSERT_EQ(count, 9);
    // Turned off first, so finding it on after the last pop shows that the cascade's end gave it
    // back.
    board->autoChecksEnabled = false;
    board->restartFillRectCascade();
    std::vector<int> advancedAt;
    int index = 0;
    // Steps the cascade alone, not the scene, and notes the frame of each advance. The limit of
    // 400 steps is 6.25 s; the nine pops need about 1.93 s.
    for (int frame = 1; frame <= 400 && board->fillRectsPopIndex < count; ++frame) {
        board->updateFillRectCascade(kHudStep);
        if (board->fillRectsPopIndex != index) {
            index = board->fillRectsPopIndex;
            advancedAt.push_back(frame);
        }
    }
    ASSERT_EQ(static_cast<int>(advancedAt.size()), count);
    float expected = 0.0f, duration = 0.25f;
    // The first five take 0.25 s each, then 0.2125, 0.1806 and so on, each 0.85 of the one before.
    for (int i = 0; i < count; ++i) {
        if (i > 4)
            duration *= 0.85f;
        expected += duration;
        // Each pop ends on a whole frame, so lateness adds up along the row and the allowance
        // grows by three steps per rect.
        EXPECT_NEAR(advancedAt[static_cast<std::size_t>(i)] * kHudStep, expected, (i + 1) * 3 * kHudStep) << i;
    }
    EXPECT_TRUE(board->autoChecksEnabled);
    // Nine rects make eight sounds: the first recorded belongs to the second rect, at 25 + 75 *
    // 2/9, about 41.7, and the last reaches 100.
    ASSERT_EQ(board->counterSounds.size(), static_cast<std::size_t>(count - 1));
    for (std::size_t i = 0; i < board->counterSounds.size(); ++i) {
        EXPECT_EQ(board->counterSounds[i].first, 105);
        EXPECT_NEAR(board->counterSounds[i].second, 25.0f + 75.0f * static_cast<float>(i + 2) / 9.0f, 1e-4f);
    }
    for (FillRect* rect : board->fillRects)
        EXPECT_NEAR(rect->getScale(), 1.0f, 1e-4f);
}

// A rect's exit sound rises with its place among the level's clears: 100 for the last of a row
// as long as the level. From level 11 the row holds only the last five, whose last leaves at
// five of the level's clears.
TEST_F(ClassicHudTest, TheRectsLeaveWithRisingSounds)
{
    // The percent is 25 + 75 * place / level. No completed level means level 2, so its two rects
    // give 62.5 and 100; twelve mean level 14, where place 5 gives about 51.8.
    const struct {
        int specials, index;
        float percent;
    } cases[]{{0, 0, 62.5f}, {0, 1, 100.0f}, {7, 0, 25.0f + 75.0f / 9.0f}, {7, 8, 100.0f},
        {12, 4, 25.0f + 75.0f * 5.0f / 14.0f}};
    HudProbe* board = makeHud();
    for (const auto& c : cases) {
        board->specialsCompleted = c.specials;
        // Drops the sounds of the case before, so that exactly one is expected from the call.
        board->counterSounds.clear();
        board->onFillRectExitStarted(c.index);
        ASSERT_EQ(board->counterSounds.size(), 1u);
        EXPECT_EQ(board->counterSounds[0].first, 104);
        EXPECT_NEAR(board->counterSounds[0].second, c.percent, 1e-4f) << c.specials << "/" << c.index;
    }
}

// Long levels show two markers until their last five clears.
TEST_F(ClassicHudTest, TheSpecialGoalTakesItsFormFromTheLevel)
{
    // The levels are 10, 11 and 16. Level 11 with 6 clears made has 5 left and shows the cascade;
    // with 5 made it has 6 left and shows the markers. Level 16 changes over at 11 in the same
    // way.
    const struct {
        int specials, rectClears;
        bool cascade;
    } cases[]{{8, 0, true}, {9, 6, true}, {9, 5, false}, {14, 0, false}, {14, 11, true}};
    for (const auto& c : cases) {
        HudProbe* board = makeHud();
        board->specialsCompleted = c.specials;
        // Both counters have to be set before the rects are placed, because the row is laid out
        // from them.
        board->clearRectCounter = c.rectClears;
        board->placeRectLineFill();
        SCOPED_TRACE(testing::Message() << "level " << board->getLevel() << ", " << c.rectClears << " made");
        // The return value tells the two forms apart: true for the cascade of rects, false for the
        // markers.
        EXPECT_EQ(board->bringInSpecialGoal(0.5f), c.cascade);
        EXPECT_EQ(board->fillRectsShown, c.cascade);
    }
}

// Every level's boxes, one width apart in rows centred on the window, stand whole inside it on
// a phone, a tablet and in landscape, and apart from each other.
TEST_F(ClassicHudTest, EveryLevelsFillRectsStandWholeInsideTheWindow)
{
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}, std::pair{844, 390}}) {
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
        HudProbe* board = makeHud();
        for (int specials = 0; specials <= 11; ++specials) {
            board->specialsCompleted = specials;
            board->clearRectCounter = 0;
            board->placeRectLineFill();
            const int level = board->getLevel();
            SCOPED_TRACE(testing::Message() << width << "x" << height << " level " << level);
            ASSERT_EQ(board->fillRects.size(), static_cast<std::size_t>(ClassicLevelGeometry::rectCount(level)));
            // -1 matches no box inside the window, so the first one is not compared with a
            // neighbour.
            float lastRight = -1.0f, lastY = -1.0f;
            for (FillRect* rect : board->fillRects) {
                const Size size = rect->getScaledSize();
                const Vec2 at = rect->getPosition();
                const float left = at.x - size.width / 2, right = at.x + size.width / 2;
                EXPECT_GE(left, 0.0f);
                EXPECT_LE(right, static_cast<float>(width));
                EXPECT_GE(at.y - size.height / 2, 0.0f);
                EXPECT_LE(at.y + size.height / 2, static_cast<float>(height));
                // Boxes of one row share exactly the same height, and each must start to the right
                // of the one before. A new height begins a new row and the comparison starts over.
                if (at.y == lastY) {
                    EXPECT_GT(left, lastRight);
                }
                lastRight = right;
                lastY = at.y;
            }
        }
    }
}

// A local Game Center whose banners go over the running scene.
struct LocalGameCenter : tilvan::test::GameCenterFixture {
    using GameCenterFixture::manager;
};

// What the classic HUD shows and the player presses, in world coordinates: the score's and the
// captions' letters, the level line, the rank button and level circles, the corner buttons and
// the board.
std::vector<Rect> hudAreas(const HudProbe* board)
{
    // The board's rect is in the scene's own space, so it is brought into world space, where the
    // banner's rect lies as well.
    std::vector<Rect> areas{transformRect(board->_gridRect, board->getAffineTransformToWorld())};
    // Labels count by their drawn letters instead of their content boxes, so the empty space
    // around a text stays free for a banner.
    for (Label* label : {board->scoreLabel, board->levelText, board->modeLabel, board->levelLabel})
        MascotRoom::addDrawnLetters(label, nullptr, areas);
    areas.push_back(MascotRoom::drawnBox(board->levelLineNode, nullptr));
    std::vector<const Node*> pressed{board->rankButton, board->_cornerButton, board->_undoButton};
    for (const Node* circle : board->levelCircles)
        pressed.push_back(circle);
    for (const Node* node : pressed) {
        // A missing or hidden button takes up no room, so a banner may lie where it would stand.
        if (node == nullptr || !MascotRoom::shownOnScreen(node))
            continue;
        const Size size = node->getContentSize();
        areas.push_back(transformRect(Rect(0, 0, size.width, size.height), node->getAffineTransformToWorld()));
    }
    return areas;
}

// What a pop-up shows: the boxes of its shown nodes (an invisible focus target is not shown).
Rect worldBox(const Node* node)
{
    // Joins the node's own box with those of its visible children, all the way down. A child that
    // is not visible takes its whole branch out.
    Rect box;
    const Size size = node->getContentSize();
    // A fully transparent node adds no box of its own, but its children are still looked at.
    if (size.width > 0 && size.height > 0 && node->getOpacity() > 0)
        box = transformRect(Rect(0, 0, size.width, size.height), node->getAffineTransformToWorld());
    for (const Node* child : node->getChildren())
        if (child->isVisible()) {
            const Rect inner = worldBox(child);
            // An empty rect is left out of the union, as it would stretch the box to the origin.
            if (inner.size.width > 0 && inner.size.height > 0)
                box = box.size.width > 0 ? box.unionWith(inner) : inner;
        }
    return box;
}

// The two banners the first run after the lesson earns come one after the other with a pause
// between, and neither covers the HUD, the board or a button, in portrait and landscape, on a
// phone and a tablet. Where the run leaves no room they wait for a pop-up and keep off it.
TEST_F(ClassicHudTest, CompletionBannersKeepOffTheHudAndComeOneAfterAnother)
{
    Director* director = Director::getInstance();
    const float dt = 1.0f / 60.0f;
    // A phone and a tablet, both upright and on their side.
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}, std::pair{844, 390},
                                        std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
        HudProbe* board = makeHud();
        // The banners need a running scene. The first case starts the director with it, later ones
        // replace the scene that is already running.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        // The director takes the new scene over in its main loop, so one pass is needed before the
        // scene counts as running.
        director->mainLoopWithDelta(dt);
        ASSERT_EQ(director->getRunningScene(), scene);
        LocalGameCenter gameCenter;
        // Put back before the local one goes, however the case ends.
        struct Restore {
            // setInstance hands back the manager it replaced, and the destructor puts that one in
            // place again.
            LeaderboardManager* before;
            ~Restore() { LeaderboardManager::setInstance(before); }
        } restore{LeaderboardManager::setInstance(gameCenter.manager.get())};
        tilvan::test::LogLines log;
        // Two achievements reported in full, each with its banner, leave two banners waiting to be
        // shown.
        gameCenter.manager->reportAchievement("arcadeFTUX", 100, true);
        gameCenter.manager->reportAchievement("completeTutorial", 100, true);
        // The service answers on its own thread, as fast as the machine lets it; the frames that
        // wait for both answers stand still, so the banners' times below are the game's own.
        int answers = 0;
        ASSERT_TRUE(tilvan::test::stepUntil(
            [&] {
                // The counts are added up over the passes, because the two answers may arrive in
                // different ones.
                answers += log.takeCount("Achievement reported successfully");
                return answers == 2;
            },
            [director] { director->mainLoopWithDelta(0.0f); }));

        // One banner's time on screen, in seconds of the loop's clock; to stays at -1 while the
        // banner is still up.
        struct Shown {
            GameCenterBanner* banner;
            float from, to;
        };
        std::vector<Shown> shown;
        bool paused = false;
        // Stops once the second banner has gone, or after 12 s.
        for (int frame = 0; frame < 60 * 12 && (shown.size() < 2 || shown.back().to < 0); ++frame) {
            director->mainLoopWithDelta(dt);
            const float now = static_cast<float>(frame) * dt;
            std::vector<GameCenterBanner*> up;
            for (Node* child : scene->getChildren())
                if (auto* banner = dynamic_cast<GameCenterBanner*>(child); banner != nullptr && banner->isShowing())
                    up.push_back(banner);
            ASSERT_LE(up.size(), 1u) << "one banner at a time";
            // Runs before a new banner is entered, so the old one's end is noted even when the
            // next appears in the same frame.
            for (Shown& each : shown)
                if (each.to < 0 && (up.empty() || up.front() != each.banner))
                    each.to = now;
            if (up.empty())
                continue;
            // A banner other than the last one opens a new entry; the same one in later frames
            // just goes on to the checks.
            if (shown.empty() || shown.back().banner != up.front())
                shown.push_back({up.front(), now, -1.0f});
            const Rect place = GameCenterArt::worldRect(up.front());
            // Gathered anew on every frame, since the HUD can move or change while a banner is up.
            std::vector<Rect> keepOff = hudAreas(board);
            if (paused) {
                keepOff.clear();
                for (const PopUp* popUp : board->popUps()->getPopUps())
                    keepOff.push_back(worldBox(popUp));
            }
            for (const Rect& area : keepOff)
                ASSERT_FALSE(area.intersectsRect(place))
                    << "banner " << place.origin.x << "," << place.origin.y << " " << place.size.width << "x"
                    << place.size.height << " over " << area.origin.x << "," << area.origin.y << " "
                    << area.size.width << "x" << area.size.height << (paused ? " (a pop-up)" : "");
            // Keeping clear of the HUD is not enough: the banner must also lie whole inside the
            // window.
            EXPECT_GE(place.getMinX(), 0.0f);
            EXPECT_LE(place.getMaxX(), static_cast<float>(width));
            EXPECT_GE(place.getMinY(), 0.0f);
            EXPECT_LE(place.getMaxY(), static_cast<float>(height));
        }
        // A run with no room for them: they wait for the corner menu.
        if (shown.empty()) {
            paused = true;
            // Opens the menu that the waiting banners need; the frames below then look for them as
            // before, but measure them against the open pop-ups.
            board->pushCornerMenu();
            for (int frame = 0; frame < 60 * 12 && (shown.size() < 2 || shown.back().to < 0); ++frame) {
                director->mainLoopWithDelta(dt);
                const float now = static_cast<float>(frame) * dt;
                GameCenterBanner* up = nullptr;
                for (Node* child : scene->getChildren())
                    if (auto* banner = dynamic_cast<GameCenterBanner*>(child); banner != nullptr && banner->isShowing())
                        up = banner;
                for (Shown& each : shown)
                    if (each.to < 0 && up != each.banner)
                        each.to = now;
                if (up == nullptr)
                    continue;
                if (shown.empty() || shown.back().banner != up)
                    shown.push_back({up, now, -1.0f});
                const Rect place = GameCenterArt::worldRect(up);
                for (const PopUp* popUp : board->popUps()->getPopUps()) {
                    const Rect area = worldBox(popUp);
                    ASSERT_FALSE(area.intersectsRect(place))
                        << "a banner " << place.origin.x << "," << place.origin.y << " " << place.size.width << "x"
                        << place.size.height << " over the menu " << area.origin.x << "," << area.origin.y << " "
                        << area.size.width << "x" << area.size.height;
                }
            }
        }
        // Fails when one of the banners was never shown, whichever of the two loops was to find
        // it.
        ASSERT_EQ(shown.size(), 2u);
        for (const Shown& each : shown)
            EXPECT_NEAR(each.to - each.from, GameCenterBanner::kDuration, 3 * dt);
        // Taken from the end of the first banner to the start of the second.
        EXPECT_GE(shown[1].from - shown[0].to, 0.5f) << "a clear pause between the two";

        // An empty scene takes over and one pass makes the change effective, so the director lets
        // go of this board before the next size is set.
        director->replaceScene(Scene::create());
        director->mainLoopWithDelta(dt);
    }
}

// The flash wipes the special colour in; the background takes it only at the wipe's end.
TEST_F(ClassicHudTest, TheLevelUpFlashOpensTheSecondPhase)
{
    HudProbe* board = makeHud();
    const engine::Color3B special =
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::cross);
    const engine::Color3B before = board->_screenFill->getColor();
    // The two colours must differ at the start, or the checks of when the background changes would
    // mean nothing.
    ASSERT_NE(before, special);
    board->onLevelUpFlash();
    // The phase opens at once, with the sound and the rects; just the background waits for the
    // wipe.
    EXPECT_TRUE(board->specialReady);
    EXPECT_TRUE(board->fillRectsShown);
    ASSERT_EQ(board->sounds, std::vector<int>{106});
    ASSERT_EQ(board->counterSounds.size(), 1u);
    // 25 + 75 * 1/2 = 62.5, the first of the level's two rects.
    EXPECT_NEAR(board->counterSounds[0].second, 25.0f + 75.0f / 2.0f, 1e-4f);
    // 45 steps, about 0.703 s, and the old colour still stands. The 6 steps run next bring it to
    // about 0.797 s, so the wipe's end lies between the two.
    run(board, 0.7f);
    EXPECT_EQ(board->_screenFill->getColor(), before);
    EXPECT_FALSE(board->specialBackground);
    run(board, 0.1f);
    EXPECT_EQ(board->_screenFill->getColor(), special);
    EXPECT_TRUE(board->specialBackground);
}

// A full line with no special ready erases in 0.5 s and the level-up banner follows.
TEST_F(ClassicHudTest, AFullLineErasesIntoTheLevelUpBanner)
{
    HudProbe* board = makeHud();
    // Fills the counter by hand without making the special ready, the state in which a full line
    // leads to the level-up.
    board->clearCounter = board->clearsToNextSpecial;
    board->startLevelLineFill();
    // Nine steps: the fill's 0.125 s and one more, by which the erasing has begun and its sound
    // has been asked for.
    run(board, 0.125f + kHudStep);
    EXPECT_FALSE(board->levelLineEraseTimer.isDone());
    EXPECT_NE(std::find(board->sounds.begin(), board->sounds.end(), 110), board->sounds.end());
    run(board, 0.5f);
    EXPECT_FALSE(board->levelLineNode->isVisible());
    EXPECT_FALSE(board->levelText->isVisible());
    const LevelClearedEffect* banner = nullptr;
    // The banner is one effect among others on the board, so it is found by its type.
    for (TileEffectNode* node : board->_effectNodes)
        if (auto* effect = dynamic_cast<const LevelClearedEffect*>(node))
            banner = effect;
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLabel()->getString(), LocManager::getInstance()->getText("game_levelUpPhase"));
    // The banner ends in the second phase by itself. 400 steps, 6.25 s, are the limit for that.
    for (int frame = 0; frame < 400 && !board->specialReady; ++frame)
        board->stepFrame(kHudStep);
    EXPECT_TRUE(board->specialReady);
}

// The background-coloured part of the line, read back from a frame: 10 of 35 of its three
// tiles, plus its two round ends.
TEST_F(ClassicHudTest, TheFilledLineReadsBackAtItsFraction)
{
    HudProbe* board = makeHud();
    board->clearCounter = 10;
    board->startLevelLineFill();
    run(board, 0.25f);
    const float length = 3.0f * 132.7587f;
    // Starts the scan at 5/35 of the line, the middle of the filled 10/35, well away from either
    // end.
    const auto [first, last] = filledSpan(draw({scene}), board, 5.0f / 35.0f * length);
    ASSERT_GE(first, 0);
    // Each end lies within 2 px of the segment's round end: 2 units beyond its line.
    const float x0 = board->levelLineCentre.x - length / 2;
    const float radius = 2.0f * board->_unit;
    EXPECT_NEAR(static_cast<float>(first), x0 - radius, 2.0f);
    // last is a pixel's index and the + 1 gives its right edge. 10/35 of the line is about 113.8
    // px, and the round end adds its radius.
    EXPECT_NEAR(static_cast<float>(last + 1), x0 + 10.0f / 35.0f * length + radius, 2.0f);
}

// The developer panel's fill leaves the run one clear short of its special, and the line shows
// it so at once: its filled part reaches the new fraction without waiting for a refill.
TEST_F(ClassicHudTest, TheDevelopersFillBringsTheLineUpToOneClearShort)
{
    // Developer mode is switched on before the scene is built and off again at the end, as the
    // setting belongs to the shared data manager and would outlast this test.
    GameDataManager::getInstance()->developerMode = true;
    HudProbe* board = makeHud();
    // A low start of 5 clears, so the line has a long way to go when the fill arrives.
    board->clearCounter = 5;
    board->startLevelLineFill();
    run(board, 0.25f);
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ClassicDebugPopUp::kFillUpMatchesEvent);
    ASSERT_EQ(board->clearCounter, board->clearsToNextSpecial - 1);
    // A single step: a line that still grew slowly towards its new length could not have arrived
    // yet.
    board->stepFrame(kHudStep);

    const float length = 3.0f * 132.7587f;
    const float fraction = static_cast<float>(board->clearCounter) / static_cast<float>(board->clearsToNextSpecial);
    // The scan starts half way along, which 5 clears did not reach but one short of full does.
    const auto [first, last] = filledSpan(draw({scene}), board, 0.5f * length);
    ASSERT_GE(first, 0) << "the filled part does not reach half way";
    const float x0 = board->levelLineCentre.x - length / 2;
    EXPECT_NEAR(static_cast<float>(last + 1), x0 + fraction * length + 2.0f * board->_unit, 2.0f);
    GameDataManager::getInstance()->developerMode = false;
}

// The line grows past its length as the draw-in ends and reads its plain length after.
TEST_F(ClassicHudTest, TheLineDrawsInPastItsLengthAndSettles)
{
    HudProbe* board = makeHud();
    const float length = 3.0f * 132.7587f;
    // A round end of 2 units on either side adds 4 to the drawn width.
    const float ends = 4.0f * board->_unit;
    // Measures the node's triangles instead of pixels, so the width comes out exactly and without
    // a drawn frame.
    const auto drawnWidth = [board] {
        DrawNode* node = board->levelLineNode;
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < node->getTriangleCount(); ++i) {
            low = std::min(low, node->getTriangleVertices()[i].vertices.x);
            high = std::max(high, node->getTriangleVertices()[i].vertices.x);
        }
        return high - low;
    };
    // Starts the draw-in over, since makeHud has already run the first one to its end.
    board->refreshLevelDisplay();
    float widest = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        board->stepFrame(kHudStep);
        widest = std::max(widest, drawnWidth());
    }
    // 1.1 times the line is about 438.1 px, and the ends come on top; they do not grow with the
    // line.
    EXPECT_NEAR(widest, 1.1f * length + ends, 0.5f);
    EXPECT_NEAR(drawnWidth(), length + ends, 0.5f);
}

// Adds nothing to the fixture and gives the tests of the mascot's lessons a name of their own.
class ClassicPromptTest : public ClassicHudTest {};

// A cross ends a guided stretch with the mascot's praise, read out letter by letter, and the
// mascot leaves once idle; with no mascot out nothing is said.
TEST_F(ClassicPromptTest, ACrossEndsAGuidedStretchWithPraise)
{
    HudProbe* quiet = makeHud();
    // The step is set but never shown, so the guided stretch is under way with no mascot on the
    // screen.
    quiet->classicTutorialStep = 5;
    quiet->advanceTutorialOnMatch(TileType::cross);
    EXPECT_EQ(quiet->_prompt, nullptr);
    EXPECT_FALSE(quiet->_removeSnakeWhenIdle);

    HudProbe* board = makeHud();
    board->showTutorialStep(17);
    ASSERT_NE(board->_prompt, nullptr);
    // The first prompt is read out to its end, so an unfinished reveal after the cross can only
    // come from new words.
    board->_prompt->showAllLetters();
    ASSERT_FALSE(board->_removeSnakeWhenIdle);
    board->advanceTutorialOnMatch(TileType::cross);
    EXPECT_EQ(board->classicTutorialStep, 0);
    ASSERT_NE(board->_prompt, nullptr);
    EXPECT_FALSE(board->_prompt->isRevealComplete());
    EXPECT_TRUE(board->_removeSnakeWhenIdle);
    // The path drawn for the lesson goes with it.
    EXPECT_EQ(board->pathTrace, nullptr);
}

TEST_F(ClassicPromptTest, AStepAlreadyShownIsNotShownAgain)
{
    HudProbe* board = makeHud();
    board->showTutorialStep(17);
    const std::vector<int> recorded = board->levelUpTutorialsCompleted;
    // Showing step 17 sets the pending step to 18, as the test of pending steps has it; cleared
    // here, a 0 afterwards shows that the second call did nothing.
    board->pendingTutorialStep = 0;
    board->showTutorialStep(17);
    EXPECT_EQ(board->levelUpTutorialsCompleted, recorded);
    EXPECT_EQ(board->pendingTutorialStep, 0);
}

TEST_F(ClassicPromptTest, StepsWithoutAPromptAreStillRecorded)
{
    HudProbe* board = makeHud();
    // A step without words must still be recorded, or it would count as not yet shown.
    for (int step = 35; step <= 39; ++step) {
        board->showTutorialStep(step);
        EXPECT_EQ(board->_prompt, nullptr) << step;
        EXPECT_EQ(board->levelUpTutorialsCompleted.back(), step);
    }
}

// Step 18 names the next step without restarting the wait; step 19's short wait brings it.
TEST_F(ClassicPromptTest, APendingStepWaitsForATimerToBringIt)
{
    HudProbe* board = makeHud();
    board->showTutorialStep(17);
    EXPECT_EQ(board->pendingTutorialStep, 18);
    // Lets a second of the wait pass, so the next step can be seen to leave the timer where it is.
    run(board, 1.0f);
    board->classicTutorialStep = 18;
    board->showTutorialStep(18);
    EXPECT_EQ(board->pendingTutorialStep, 20);
    // Still about one second: a restart would have brought it back to 0.
    EXPECT_NEAR(board->pendingTutorialStepTimer.elapsed, 1.0f, 2 * kHudStep);
    board->pendingTutorialStepTimer.finish();
    // The wait is over, yet two seconds later the step is still 18. A finished timer alone does
    // not bring the pending step.
    run(board, 2.0f);
    EXPECT_EQ(board->classicTutorialStep, 18);
    board->showTutorialStep(19);
    // 95 steps, one short of 1.5 s, so the lesson has not moved on yet. The two steps after that
    // carry it past the wait.
    run(board, 1.5f - kHudStep);
    EXPECT_EQ(board->shownTutorialStep, 19);
    run(board, 2 * kHudStep);
    EXPECT_EQ(board->classicTutorialStep, 20);
}

TEST_F(ClassicPromptTest, EndingStepsEndTheTutorial)
{
    // Each step gets its own board, because ending one leaves the mascot on its way out.
    for (int step : {15, 16, 23, 30, 34, 42, 45, 46, 50, 55, 56}) {
        HudProbe* board = makeHud();
        board->classicTutorialStep = step;
        board->showTutorialStep(step);
        SCOPED_TRACE(step);
        // Showing the step is enough to end the lesson; no match or touch is needed.
        EXPECT_EQ(board->classicTutorialStep, 0);
        EXPECT_TRUE(board->_removeSnakeWhenIdle);
        EXPECT_EQ(board->levelUpTutorialsCompleted.back(), step);
    }
}

// A touch skips a wait only once it has lasted 1.5 s and the prompt reads in full.
TEST_F(ClassicPromptTest, ATouchCutsALongWaitShort)
{
    HudProbe* board = makeHud();
    board->classicTutorialStep = 31;
    board->showTutorialStep(31);
    ASSERT_NE(board->_prompt, nullptr);
    Touch touch;
    touch.setTouchInfo(1, 2.0f, 2.0f);
    // Sets up a wait of 5 s that has already run for the given time, touches the screen and
    // returns where the timer then stands. The touch is not claimed, so it remains available to
    // others.
    const auto touchAt = [&](float seconds, bool revealed) {
        board->pendingTutorialStepTimer.restart(5.0f);
        board->pendingTutorialStepTimer.elapsed = seconds;
        if (revealed)
            board->_prompt->showAllLetters();
        else
            board->_prompt->hideAllLetters();
        EXPECT_FALSE(board->sceneTouchBegan(&touch, nullptr));
        return board->pendingTutorialStepTimer.elapsed;
    };
    EXPECT_FLOAT_EQ(touchAt(1.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(touchAt(2.0f, false), 2.0f);
    // Both conditions hold, so the timer jumps to 0.01 s before its end instead of finishing on
    // the spot.
    EXPECT_FLOAT_EQ(touchAt(2.0f, true), 5.0f - 0.01f);
    // A step of about 0.0156 s is longer than the 0.01 s left, so this one frame ends the wait and
    // brings step 32.
    board->stepFrame(kHudStep);
    EXPECT_EQ(board->classicTutorialStep, 32);
}

TEST_F(ClassicPromptTest, APendingSplitLessonLetsTheOthersStart)
{
    // The split lesson is pending in every case. The power lesson then starts at step 17 and the
    // level-clear lesson at 31; with neither asked for nothing starts.
    const struct {
        bool split, power, levelClear;
        int started;
    } cases[]{{true, true, false, 17}, {true, false, true, 31}, {true, false, false, 0}};
    for (const auto& c : cases) {
        HudProbe* board = makeHud(GameMode::classic, Rank::BronzeII);
        // The board holds no split tile, which leaves the split lesson waiting.
        ASSERT_TRUE(board->getSplitTiles().empty());
        board->classicTutorialStep = 0;
        board->splitTutorialPending = c.split;
        board->step17Pending = c.power;
        board->step31Pending = c.levelClear;
        board->stepFrame(kHudStep);
        SCOPED_TRACE(c.started);
        EXPECT_EQ(board->classicTutorialStep, c.started);
        // Letting another lesson go first does not use up the split lesson's request.
        EXPECT_TRUE(board->splitTutorialPending);
    }
}

TEST_F(ClassicPromptTest, StepThreeTracesToTheLineAndStepFourRemovesIt)
{
    HudProbe* board = makeHud();
    board->classicTutorialStep = 3;
    board->showTutorialStep(3);
    // The trace belongs to step 3 alone, so going on to step 4 has to take it off the board.
    EXPECT_NE(board->pathTrace, nullptr);
    board->classicTutorialStep = 4;
    board->showTutorialStep(4);
    EXPECT_EQ(board->pathTrace, nullptr);
}

// The ring round the rank button, pressed part-way through a later sweep, draws that sweep to
// its end and goes; it neither stops in the middle of its strokes nor starts another.
TEST_F(ClassicPromptTest, PressingTheRankButtonLetsItsRingFinishTheSweepUnderWay)
{
    HudProbe* board = makeHud(GameMode::classic, Rank::BronzeII);
    board->classicTutorialStep = 33;
    board->showTutorialStep(33);
    ASSERT_FALSE(board->_attentionEffects.empty());
    // The effect added last is the ring that step 33 put round the button.
    AttentionLineEffect* ring = board->_attentionEffects.back();
    // Looks for the pointer in the list without following it, so it can still be asked after the
    // ring has been removed.
    const auto ringing = [board, ring] {
        return std::find(board->_attentionEffects.begin(), board->_attentionEffects.end(), ring) !=
            board->_attentionEffects.end();
    };
    // Waits for a later sweep, with a limit of 1000 steps, about 15.6 s; the quarter second after
    // it puts the press in the middle of the strokes.
    for (int frame = 0; frame < 1000 && ring->getLoopCount() < 2; ++frame)
        board->stepFrame(kHudStep);
    ASSERT_EQ(ring->getLoopCount(), 2);
    run(board, 0.25f);
    const int loops = ring->getLoopCount();

    board->onRankButtonReleased();
    EXPECT_EQ(board->shownTutorialStep, 34);
    // The pop-up is closed straight away, so the board runs on and the ring can be followed to its
    // end.
    board->popUps()->popPopUp();
    board->stepFrame(kHudStep);
    ASSERT_TRUE(ringing()) << "the ring went before its sweep was drawn";
    EXPECT_FALSE(ring->isFinished());
    float seconds = 0.0f;
    // While the ring is listed its loop count must not rise: one more would mean a new sweep had
    // begun. The 5 s limit keeps a ring that stays from running the test on for ever.
    while (ringing() && seconds < 5.0f) {
        EXPECT_EQ(ring->getLoopCount(), loops);
        board->stepFrame(kHudStep);
        seconds += kHudStep;
    }
    EXPECT_FALSE(ringing());
}

// Outside the first lessons and the level-clear lesson the ranked HUD leaves for the prompt.
TEST_F(ClassicPromptTest, ALessonMovesTheRankedHudAside)
{
    // The share is the prompt's height within the band above the grid. Step 17 sends the rank
    // button out of use, while step 31 keeps it enabled and sets the prompt lower.
    const struct {
        int step;
        float share;
        bool rankEnabled;
    } cases[]{{17, 0.625f, false}, {31, 0.525f, true}};
    for (const auto& c : cases) {
        HudProbe* board = makeHud();
        board->classicTutorialStep = c.step;
        board->prepareForTutorial(c.step);
        // The HUD takes time to move, so places and states are read after 0.6 s.
        run(board, 0.6f);
        SCOPED_TRACE(c.step);
        EXPECT_NEAR(board->_promptPosition.y, board->_gridTop + c.share * board->_topBandHeight, 0.01f);
        EXPECT_EQ(board->rankButton->isEnabled(), c.rankEnabled);
        // Even when it is out of use the button stays visible, so enabled is the flag that tells
        // the two lessons apart.
        EXPECT_TRUE(board->rankButton->isVisible());
    }
}

// With the mascot gone its prompt goes too, the score pops back in its ink and the rank display
// the lesson sent away returns.
TEST_F(ClassicPromptTest, TheScoreReturnsWhenTheMascotLeaves)
{
    HudProbe* board = makeHud();
    board->score = 120;
    board->showTutorialStep(17);
    run(board, 0.6f);
    ASSERT_NE(board->_prompt, nullptr);
    // Checked before the mascot leaves, so that the score and the rank button coming back is a
    // real change.
    ASSERT_FALSE(board->scoreLabel->isVisible());
    ASSERT_FALSE(board->rankButton->isEnabled());

    board->removeSnake();
    // The prompt goes and the score is back within the call itself; its scale and the rank button
    // need the frames run below.
    EXPECT_EQ(board->_prompt, nullptr);
    EXPECT_TRUE(board->scoreLabel->isVisible());
    EXPECT_EQ(board->scoreLabel->getString(), "120");
    EXPECT_EQ(board->scoreLabel->getColor(), getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
    run(board, 0.6f);
    EXPECT_NEAR(board->scoreLabel->getScale(), board->scoreLabelScale, 1e-4f);
    EXPECT_TRUE(board->rankButton->isEnabled());
}

// Asked for only at Bronze III, before the lesson was seen, with the left box charged.
TEST_F(ClassicPromptTest, ThePowerLessonIsAskedForByTheMiddleBox)
{
    // The request comes with the kMiddle slot charged, at Bronze III and with the lesson unseen.
    // Each other case changes one of these three and must not ask.
    const struct {
        Rank rank;
        int seen, chargedSlot;
        bool asked;
    } cases[]{
        {Rank::BronzeIII, 0, PowerUpSlots::kMiddle, true},
        {Rank::BronzeIII, 0, PowerUpSlots::kLeft, false},
        {Rank::BronzeIII, 0, PowerUpSlots::kRight, false},
        {Rank::BronzeIII, 1, PowerUpSlots::kMiddle, false},
        {Rank::SilverI, 0, PowerUpSlots::kMiddle, false},
    };
    for (const auto& c : cases) {
        // Written before the scene is built, so the board finds the value in place from its start.
        setStat(SaveKeys::seenPowerTutorial, c.seen);
        HudProbe* board = makeHud(GameMode::classic, c.rank);
        // Clears whatever the opening frames may have asked for, so the flag read at the end comes
        // from the call below.
        board->step17Pending = false;
        board->classicTutorialStep = 0;
        // Empties every slot first, leaving the case's own as the single charged one.
        for (PowerUpSlot& slot : board->_powerUpSlots.slots)
            slot.charged = false;
        board->_powerUpSlots.slots[static_cast<std::size_t>(c.chargedSlot)].charged = true;
        board->checkPowerTutorialRequest();
        SCOPED_TRACE(testing::Message() << valueOf(c.rank) << " seen " << c.seen << " slot " << c.chargedSlot);
        EXPECT_EQ(board->step17Pending, c.asked);
    }
}

} // namespace
} // namespace engine::test
