// The solved puzzle's card: the stars its moves earn, their pop-in, its buttons and a drawn card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/TileType.h"
#include "game/popups/PuzzleCompletedPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Cards here are pushed through the manager, as in play, and both callbacks write a word into
// puzzleHeard, so a test can check which button ran and in what order.
class PuzzleCompletedPopUpTest : public TempoCardFixture {
protected:
    // The cast gives null when the top pop-up is of another type, so callers assert on the result
    // before they use it.
    PuzzleCompletedPopUp* pushCard(int moves, int twoStar, int threeStar)
    {
        manager->pushPuzzleCompleted(moves, twoStar, threeStar, [this] { puzzleHeard.push_back("next"); },
            [this] { puzzleHeard.push_back("retry"); });
        return dynamic_cast<PuzzleCompletedPopUp*>(manager->getTopPopUp());
    }

    // A star counts as filled when it shares its texture object with a sprite freshly made from
    // the fill image. This rests on the engine handing out one texture per image file. If the
    // image cannot be loaded the answer is false rather than a crash.
    static bool isFill(const engine::Sprite* star)
    {
        const engine::Sprite* fill = engine::Sprite::createWithFile("puzzleStarFill.png");
        return fill != nullptr && star->getTexture() == fill->getTexture();
    }

    std::vector<std::string> puzzleHeard;
};

TEST_F(PuzzleCompletedPopUpTest, TheMovesAgainstTheLimitsFillOneToThreeStars)
{
    // The expected counts fit one star for finishing plus one for each limit met, the limit itself
    // included. 10 moves against 12 and 10 meet both, so 3; 13 meets neither, so 1. The limits may
    // stand in the wrong order: 11 against 10 and 12 meets only the second, so 2.
    const struct {
        int moves, twoStar, threeStar, stars;
    } cases[] = {
        {10, 12, 10, 3}, {13, 12, 10, 1}, {11, 10, 12, 2}, {5, 0, 0, 1}, {0, 0, 0, 3}, {-2, 1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moves << ", " << c.twoStar << ", " << c.threeStar);
        PuzzleCompletedPopUp* card = pushCard(c.moves, c.twoStar, c.threeStar);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(PuzzleCompletedPopUp::starCount(c.moves, c.twoStar, c.threeStar), c.stars);
        EXPECT_EQ(card->getFilledStarCount(), c.stars);
        ASSERT_EQ(card->getStars().size(), 3u);
        // Stars fill from the left index up: with a count of 2, stars 0 and 1 must carry the fill
        // and star 2 must not.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(isFill(card->getStars()[static_cast<std::size_t>(i)]), i < c.stars) << i;
        EXPECT_EQ(card->getMovesLabel()->getString(), std::to_string(c.moves));
        EXPECT_FALSE(card->isModalPopUp());
        EXPECT_TRUE(card->hasOwnBackdropColor());
        EXPECT_EQ(card->getBackdropColor(), getSkinTileColor(SkinType::tilvan1, TileType::triangle));
        // The card is dismissed and given a second to leave, so that the next case starts from an
        // empty stack.
        manager->popAllPopUps();
        run(1.0f);
    }
}

// Each star waits 0.5, 0.75 and 1.0 s, then springs from 0.75 of its size past 1.5 and back to
// it within 0.35 s.
TEST_F(PuzzleCompletedPopUpTest, TheStarsPopInOneAfterAnother)
{
    PuzzleCompletedPopUp* card = pushCard(4, 6, 4);
    ASSERT_NE(card, nullptr);
    const std::vector<engine::Sprite*>& stars = card->getStars();
    ASSERT_EQ(stars.size(), 3u);
    // A row is a quarter of three tiles less two grid units, and a star is half a row tall. With a
    // tile of 160 and a grid unit of 4 that is (480 - 8) / 4 = 118, so a star of 59.
    const float rowHeight = (3.0f * LayoutMetrics::getInstance()->getTileSize(4) -
                                2.0f * LayoutMetrics::getInstance()->gridUnit) / 4.0f;
    const float finalScale = (rowHeight / 2) / stars[0]->getContentSize().height;
    std::vector<float> firstShown(3, -1.0f);
    std::vector<float> largest(3, 0.0f);
    for (int frame = 1; frame <= 100; ++frame) {
        // Updating the card directly moves its own clock and nothing else, so the frame number
        // times kFrame is the time the stars have waited. The hundred frames have to outlast the
        // last star's 1.0 s wait and its 0.35 s spring.
        card->update(kFrame);
        for (std::size_t i = 0; i < 3; ++i) {
            const float scale = stars[i]->getScale();
            // A waiting star has scale zero. The -1 in firstShown marks a star not yet seen, so
            // only its first visible frame is recorded.
            if (scale > 0.0f && firstShown[i] < 0.0f) {
                firstShown[i] = static_cast<float>(frame) * kFrame;
                EXPECT_GT(scale, 0.7f * finalScale);
            }
            largest[i] = std::max(largest[i], scale);
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(firstShown[i], 0.5f + 0.25f * static_cast<float>(i), 1.5f * kFrame);
        // The peak of 1.5 may fall between two frames, so the largest sampled scale is held to a
        // slightly lower bound.
        EXPECT_GT(largest[i], 1.35f * finalScale);
        EXPECT_NEAR(stars[i]->getScale(), finalScale, 1e-4f);
    }
    // No task may be left once the stars have settled, or the card would go on updating finished
    // animations.
    EXPECT_EQ(card->getTaskCount(), 0u);
}

TEST_F(PuzzleCompletedPopUpTest, ButtonsAreFocusPointsRunTheirActionsAndACoveredCardCancelsAPress)
{
    PuzzleCompletedPopUp* card = pushCard(3, 5, 2);
    ASSERT_NE(card, nullptr);
    run(1.0f);
    const std::vector<RoundedButton*>& buttons = card->getButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_GT(buttons[0]->getPositionY(), buttons[1]->getPositionY());
    EXPECT_EQ(card->getTouchManager()->getTouchPointCount(), 2u);
    EXPECT_EQ(card->getTouchManager()->getFocusRow(), 0);
    for (RoundedButton* button : buttons) {
        // A button's position is in its parent's space, while touches are given in world
        // coordinates.
        const engine::Vec2 at = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }
    // Buttons are listed from the top down, retry before next, though the push takes the next
    // callback first. Hearing both also shows that the first press leaves the card able to take
    // the second.
    EXPECT_EQ(puzzleHeard, (std::vector<std::string>{"retry", "next"}));

    const engine::Vec2 retry = buttons[0]->getParent()->localToWorld(buttons[0]->getPosition());
    finger(Code::BEGAN, retry.x, retry.y);
    // The card loses its top place between the touch's beginning and its end. The held press must
    // be dropped, so the list stays at the two words heard before.
    card->setOnTop(false);
    finger(Code::ENDED, retry.x, retry.y);
    EXPECT_EQ(puzzleHeard.size(), 2u);
}

// The word beside the count is the form the player's language gives that number.
TEST_F(PuzzleCompletedPopUpTest, TheWordBesideTheMovesTakesTheFormOfTheirNumber)
{
    // The numbers sit where plural rules change. Russian 21 takes the singular again while 12 does
    // not follow 2; Polish 22 goes with 4 but 12 with 5; French counts 0 as singular; Arabic has a
    // form of its own for 2; Japanese has one form throughout. "en-GB" checks that a regional code
    // still finds the English rule.
    const struct {
        const char* language;
        int moves;
        const char* word;
    } cases[] = {
        {"en", 1, "move"}, {"en", 2, "moves"}, {"en", 0, "moves"}, {"en-GB", 1, "move"},
        {"de", 1, "Zug"}, {"de", 7, "Züge"}, {"fr", 0, "coup"}, {"fr", 1, "coup"}, {"fr", 2, "coups"},
        {"es", 1, "movimiento"}, {"es", 12, "movimientos"}, {"ru", 1, "ход"}, {"ru", 21, "ход"},
        {"ru", 3, "хода"}, {"ru", 5, "ходов"}, {"ru", 12, "ходов"}, {"pl", 1, "ruch"}, {"pl", 4, "ruchy"},
        {"pl", 22, "ruchy"}, {"pl", 5, "ruchów"}, {"pl", 12, "ruchów"}, {"ar", 2, "حركتان"},
        {"ar", 5, "حركات"}, {"ar", 11, "حركة"}, {"ja", 1, "手"}, {"ja", 9, "手"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.moves);
        // The language has to be set before the push, so that the card is built with its words.
        LocManager::getInstance()->setLanguage(c.language);
        PuzzleCompletedPopUp* card = pushCard(c.moves, 0, 0);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->getMovesWord(), nullptr);
        EXPECT_EQ(card->getMovesLabel()->getString(), std::to_string(c.moves));
        EXPECT_EQ(card->getMovesWord()->getString(), c.word);
        manager->popAllPopUps();
        run(1.0f);
    }
}

// Swiped away before its stars have landed, the card lets them go with it.
TEST_F(PuzzleCompletedPopUpTest, ACardDismissedMidAnimationFreesItsStars)
{
    PuzzleCompletedPopUp* card = pushCard(1, 3, 1);
    ASSERT_NE(card, nullptr);
    // At 0.6 s the first star is past its 0.5 s wait and the second is still short of 0.75 s, so
    // the swipe meets both a moving and a waiting star.
    run(0.6f);
    EXPECT_GT(card->getTaskCount(), 0u);
    drag(0.0f, 0.4f, 0.1f);
    run(1.5f);
    EXPECT_FALSE(manager->hasPopUps());
}

TEST_F(PuzzleCompletedPopUpTest, TheCardIsDrawnWithItsBandStarsAndPanel)
{
    PuzzleCompletedPopUp* card = pushCard(2, 4, 2);
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 100; ++i)
        card->update(kFrame);
    // Removing the card from its parent gives up the parent's reference. This extra one keeps it
    // alive for drawing until the release at the end.
    card->retain();
    card->removeFromParent();
    engine::Vec2 offset;
    const auto frame = drawCentred(card, &offset);
    // Points are given in the card's own space; offset is where the card's origin landed in the
    // drawn frame, and rows are counted from the bottom.
    auto pixel = [&frame, &offset](const engine::Vec2& at) {
        return frame.fromBottom(static_cast<int>(offset.x + at.x), static_cast<int>(offset.y + at.y));
    };
    const SkinType skin = SkinType::tilvan1;
    const engine::Vec2 star = card->getStars()[1]->getPosition();
    EXPECT_TRUE(showsColour(pixel(star), getSkinTileColor(skin, TileType::triangle), 20));
    EXPECT_TRUE(showsColour(pixel(engine::Vec2(2.0f * LayoutMetrics::getInstance()->gridUnit,
                                               card->getContentSize().height / 2.0f)),
               getSkinBackgroundColor(skin), 12));
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float row = (3.0f * LayoutMetrics::getInstance()->getTileSize(4) - 2.0f * g) / 4.0f;
    // This point lies near the right edge, 13 grid units and an eighth of a row below the top,
    // where the band shows the circle colour and no star covers it.
    EXPECT_TRUE(showsColour(pixel(engine::Vec2(card->getContentSize().width - 2.0f * g,
                                               card->getContentSize().height - 13.0f * g - row / 8.0f)),
               getSkinTileColor(skin, TileType::circle), 12));
    card->release();
}

} // namespace
} // namespace tilvan::test
