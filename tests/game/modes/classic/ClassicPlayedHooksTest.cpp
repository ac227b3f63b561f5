// What the classic run does with the player's own actions: the first lesson's trace, the
// prompt's colour after a skin change, the last five rects of a long level, the power-up
// boxes in a new skin and the rank badge under the finger.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/SaveKeys.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/ColorMath.h"
#include "game/visual/FillRect.h"
#include "game/visual/PathTraceEffect.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/classic/ClassicLessonFixture.h"

namespace engine::test {
namespace {

class PlayedHooksTest : public ClassicLessonTest {
protected:
    // The first lesson in its third step: the level line two thirds full when the board came
    // back, and one match made since.
    LessonProbe* traceStep()
    {
        (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::classicTutorialStep] = 1;
        LessonProbe* board = startRun(GameMode::classic, Rank::BronzeI, kLessonMatch,
            [](nlohmann::json& run) { run[SaveKeys::clearCounter] = 25; });
        LessonHands hands(board);
        hands.waitForStep(2, 10.0f);
        hands.slideRow(0, 1);
        hands.waitForStep(3, 2.0f);
        return board;
    }
};

// A skin whose look differs from the current one in what `differs` compares.
SkinType otherSkin(const std::function<bool(SkinType, SkinType)>& differs)
{
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
        const auto skin = static_cast<SkinType>(id);
        if (skin != current && differs(current, skin))
            return skin;
    }
    ADD_FAILURE() << "no other skin";
    return current;
}

// The skin chosen from the corner menu, and the frames until it is on the board.
void changeSkin(LessonHands& hands, SkinType skin)
{
    hands.board->chooseSkin(skin);
    EXPECT_TRUE(hands.waitFor([&hands, skin] {
        return LayoutMetrics::getInstance()->getCurrentSkin() == skin && hands.board->_pendingSkin == SkinType(10);
    }, 5.0f));
    hands.waitUntilIdle();
}

// The trace runs from the prompt to the level line and holds there; each match sends it along
// once more.
TEST_F(PlayedHooksTest, AMatchInTheFirstLessonSendsTheTraceOnToTheLine)
{
    LessonProbe* board = traceStep();
    LessonHands hands(board);
    ASSERT_NE(board->pathTrace, nullptr);
    hands.wait(2.0f);
    const int held = board->pathTrace->loopCount;
    hands.wait(1.0f);
    ASSERT_EQ(board->pathTrace->loopCount, held) << "the trace holds at the line";
    hands.lay(kLessonMatch);
    hands.slideRow(0, 1);
    hands.wait(2.0f);
    ASSERT_NE(board->pathTrace, nullptr);
    EXPECT_EQ(board->classicTutorialStep, 3);
    EXPECT_GT(board->pathTrace->loopCount, held);
}

// The trace leaves the prompt at the left edge of its words as they are drawn, wherever the
// mascot moved and wrapped them, and runs down beside them, never through them.
TEST_F(PlayedHooksTest, TheTraceStartsAtTheDrawnLeftEdgeOfThePromptAndPassesItsWords)
{
    const struct {
        int width, height;
    } windows[] = {{390, 844}, {750, 1334}};
    for (const auto& window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        useFrameSize(window.width, window.height);
        LayoutMetrics::destroyInstance();
        freshPlayer();
        LessonProbe* board = traceStep();
        LessonHands hands(board);
        ASSERT_NE(board->pathTrace, nullptr);
        ASSERT_TRUE(hands.waitFor([board] { return board->_prompt->isRevealComplete() && board->pathTrace->hold; }));
        const float unit = board->_unit;
        const Rect words =
            transformRect(board->_prompt->getDrawnBox(), board->_prompt->getAffineTransformToAncestor(board));
        const Rect trace = MascotRoom::drawnBox(board->pathTraceNode, board);
        ASSERT_GT(trace.size.height, 0.0f);
        // The line is a unit thick: its dot at the start reaches one unit past the edge.
        EXPECT_NEAR(trace.getMaxX() - unit, words.getMinX(), 1.0f);
        EXPECT_NEAR(trace.getMaxY() - unit, board->_prompt->getPositionY(), 1.0f);
        const Rect down(trace.getMinX(), trace.getMinY(), 2 * unit, trace.size.height);
        std::vector<Rect> letters;
        MascotRoom::addDrawnLetters(board->_prompt, board, letters);
        ASSERT_FALSE(letters.empty());
        for (const Rect& letter : letters)
            EXPECT_FALSE(letter.intersectsRect(down)) << "a letter at " << letter.getMinX() << "," << letter.getMinY()
                                                      << " on the line down at x " << down.getMinX();
    }
}

TEST_F(PlayedHooksTest, TheTraceTakesThePromptColourWhenTheSkinChanges)
{
    LessonProbe* board = traceStep();
    LessonHands hands(board);
    ASSERT_NE(board->pathTraceNode, nullptr);
    // Through the first lesson the screen wears the circle's colour.
    const auto promptColourIn = [](SkinType skin) {
        return highestContrastTileColor(skin, getSkinTileColor(skin, TileType::circle));
    };
    const SkinType skin = otherSkin([&](SkinType a, SkinType b) { return promptColourIn(a) != promptColourIn(b); });
    changeSkin(hands, skin);
    ASSERT_EQ(board->getPromptColour(), promptColourIn(skin));
    hands.wait(0.5f);
    DrawNode* node = board->pathTraceNode;
    ASSERT_GT(node->getTriangleCount(), 0);
    const Color4B drawn = node->getTriangleVertices()[0].colors;
    const Color3B wanted = promptColourIn(skin);
    EXPECT_EQ(Color3B(drawn.r, drawn.g, drawn.b), wanted);
}

// Level 14 with nine clears of its fourteen still to make: the count label stands for the rects.
// The clear that leaves five brings the five rects in one after another, each with the rising
// sound of its place.
TEST_F(PlayedHooksTest, ALongLevelsLastFiveClearsCascadeTheRectsIn)
{
    LessonProbe* board = startRun(GameMode::classic, Rank::SilverI, kLessonMatch, [](nlohmann::json& run) {
        run[SaveKeys::specialsCompleted] = 12;
        run[SaveKeys::clearCounter] = 35;
        run[SaveKeys::clearRectCounter] = 8;
    });
    LessonHands hands(board);
    hands.waitUntilIdle();
    hands.wait(1.5f);
    ASSERT_EQ(board->getLevel(), 14);
    ASSERT_FALSE(board->fillRectsShown);
    ASSERT_EQ(board->fillRects.size(), 5u);
    board->counterSounds.clear();
    hands.slideRow(0, 1);
    hands.wait(2.0f);
    EXPECT_EQ(board->getClearRectCounter(), 9);
    EXPECT_TRUE(board->fillRectsShown);
    for (engine::Label* marker : board->specialMarkers)
        EXPECT_FALSE(marker->isVisible());
    std::vector<float> rising;
    for (const auto& [id, percent] : board->counterSounds)
        if (id == 105)
            rising.push_back(percent);
    ASSERT_EQ(rising.size(), 4u) << "one sound as each rect after the first pops in";
    for (std::size_t i = 0; i < rising.size(); ++i)
        EXPECT_NEAR(rising[i], 25.0f + 75.0f * static_cast<float>(i + 2) / 14.0f, 1e-3f);
    for (FillRect* rect : board->fillRects) {
        EXPECT_TRUE(rect->isVisible());
        EXPECT_NEAR(rect->getScale(), 1.0f, 1e-3f);
        EXPECT_EQ(rect->getOpacity(), 255);
    }
}

// A skin picked in the middle of a run: the boxes stand in the new skin's colours with what
// they held, the slot charging next and the charge, shown as they were.
TEST_F(PlayedHooksTest, ASkinChangeBuildsTheBoxesAgainInTheNewSkin)
{
    LessonProbe* board = startRun(GameMode::classic, Rank::SilverI, kLessonLatin, [](nlohmann::json& run) {
        run["powerUpLeftEnabled"] = true;
        run["powerUpLeftType"] = 3;
        run["powerUpMiddleEnabled"] = true;
        run["powerUpMiddleType"] = 1;
        run["powerUpSelected"] = 2;
        run["powerUpToClear"] = 5;
        run["powerUpToClearTotal"] = 17;
    });
    LessonHands hands(board);
    hands.waitUntilIdle();
    ASSERT_TRUE(board->isPowerUpFrameShown());
    const SkinType skin =
        otherSkin([](SkinType a, SkinType b) { return getSkinBackgroundColor(a) != getSkinBackgroundColor(b); });
    changeSkin(hands, skin);
    hands.wait(2.0f);
    const PowerUpSlots& slots = board->getPowerUpSlots();
    EXPECT_EQ(slots.charging, 2);
    EXPECT_EQ(slots.progress, 5);
    EXPECT_EQ(slots.slots[PowerUpSlots::kLeft].type, PowerUpType::hexagon);
    EXPECT_TRUE(slots.slots[PowerUpSlots::kLeft].charged);
    EXPECT_EQ(slots.slots[PowerUpSlots::kMiddle].type, PowerUpType::triangle);
    EXPECT_TRUE(slots.slots[PowerUpSlots::kMiddle].charged);
    EXPECT_FALSE(slots.slots[PowerUpSlots::kRight].charged);
    for (int slot = 0; slot < PowerUpSlots::kCount; ++slot) {
        ASSERT_NE(board->_powerUpFrames[slot], nullptr);
        EXPECT_EQ(board->_powerUpFrames[slot]->getColor(), getSkinBackgroundColor(skin)) << slot;
    }
    EXPECT_TRUE(board->isPowerUpFrameShown());
    EXPECT_TRUE(board->getPowerUpSlot(PowerUpSlots::kMiddle)->isVisible());
}

// Held, the badge stays in sight in white at full strength; let go, it opens the rank's page.
TEST_F(PlayedHooksTest, TheRankBadgeStaysInSightWhileHeld)
{
    LessonProbe* board = startRun(GameMode::classic, Rank::SilverI, nullptr);
    LessonHands hands(board);
    hands.waitUntilIdle();
    SimpleButton* button = board->rankButton;
    ASSERT_NE(button, nullptr);
    button->press(false);
    Node* badge = button->getNormalNode();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->getColor(), Color3B::WHITE);
    EXPECT_EQ(badge->getOpacity(), 255);
    button->release(false);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(board->popUps()->hasPopUps());
}

// A match lights the board's background in a shade of the colour it has just given the screen
// around the grid, not of the colour the screen had before it.
TEST_F(PlayedHooksTest, AMatchFlashesTheLightsInTheColourItGivesTheScreen)
{
    class LitProbe : public LessonProbe {
    public:
        using BaseGameScene::_backgroundMatrix;
        using BaseGameScene::_screenFill;
    };
    LitProbe* board = startRun<LitProbe>(GameMode::classic, Rank::BronzeII, kLessonMatch,
        [](nlohmann::json& run) { run[SaveKeys::lastClearType] = static_cast<int>(TileType::circle); });
    LessonHands hands(board);
    hands.waitUntilIdle();
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const Color3B square = getSkinTileColor(skin, TileType::square);
    ASSERT_EQ(board->_screenFill->getColor(), getSkinTileColor(skin, TileType::circle));
    ASSERT_NE(board->_backgroundMatrix, nullptr);
    ASSERT_FALSE(board->_backgroundMatrix->getChildren().empty());

    // Row 0 slid one cell right lines up three squares.
    RunFinger finger(board, 0, 0);
    hands.frame();
    finger.moveBy(1.0f, 0.0f);
    hands.frame();
    finger.release();
    ASSERT_TRUE(hands.waitFor([board, &square] { return board->_screenFill->getColor() == square; }, 2.0f))
        << "the squares never cleared";
    for (Node* light : board->_backgroundMatrix->getChildren())
        ASSERT_EQ(light->getColor(), darkenColor(square));
}

} // namespace
} // namespace engine::test
