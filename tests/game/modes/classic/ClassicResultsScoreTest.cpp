// The results' score beside the ring that draws the eye to the leaderboard button: a run ended
// from the corner menu, the board tapped, the results played through to their summary.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/visual/AttentionLineEffect.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/classic/EndOfRunFixture.h"

namespace engine::test {
namespace {

using ResultsScoreTest = EndOfRunTest;

constexpr float kResultsFrame = 1.0f / 60.0f;

// The run ended as a player ends it: the corner menu's run row, then yes.
void endRunFromTheCornerMenu(EndOfRunScene* board)
{
    board->totalMatches = 3;
    board->cornerPressed();
    pressRow(board->topAs<BasicPopUp>(), 0);
    pressRow(board->topAs<ABPopUp>(), 0);
    for (int frame = 0; frame < 300 && !board->_runEnded; ++frame)
        board->stepFrame(1.0f / 64.0f);
}

// A tap on the ended board brings the results; their celebration, if any, plays through.
GameOverPopUp2* resultsFromATapOnTheBoard(EndOfRunScene* board)
{
    const Rect cell = board->getTile(1, 1)->getBoundingBox();
    const Vec2 at = Director::getInstance()->convertToUI(
        board->localToWorld(cell.origin + Vec2(cell.size.width / 2, cell.size.height / 2)));
    Touch touch;
    touch.setTouchInfo(1, at.x, at.y);
    board->sceneTouchBegan(&touch, nullptr);
    if (board->popUps() == nullptr || board->popUps()->getPopUps().empty())
        return nullptr;
    auto* results = dynamic_cast<GameOverPopUp2*>(board->popUps()->getPopUps().front());
    if (results == nullptr)
        return nullptr;
    // The pop-up slides in on the board's frames; from then on it runs on its own.
    for (int frame = 0; frame < 128; ++frame)
        board->stepFrame(1.0f / 64.0f);
    for (int frame = 0; frame < 60 * 20 && (!results->hasSummary() || results->getTaskCount() > 0); ++frame)
        results->update(kResultsFrame);
    return results;
}

Rect drawnScore(Label* score)
{
    std::vector<Rect> letters;
    MascotRoom::addDrawnLetters(score, nullptr, letters);
    Rect box;
    for (const Rect& letter : letters)
        box = box.size.width > 0 ? box.unionWith(letter) : letter;
    return box;
}

// Every place the ring's strokes reach over one whole loop and more.
Rect drawnRing(GameOverPopUp2* results, AttentionLineEffect* ring)
{
    Rect box;
    for (int frame = 0; frame < 90; ++frame) {
        results->update(kResultsFrame);
        const Rect now = MascotRoom::drawnBox(ring->getDrawNode(), nullptr);
        if (now.size.width > 0)
            box = box.size.width > 0 ? box.unionWith(now) : now;
    }
    return box;
}

Rect drawnBadge(const Node* holder)
{
    const Node* badge = holder->getChildren().front();
    const Size size = badge->getContentSize();
    return transformRect(Rect(Vec2::ZERO, size), badge->getAffineTransformToWorld());
}

std::string spans(const Rect& r)
{
    return std::to_string(r.getMinX()) + ".." + std::to_string(r.getMaxX()) + " x " + std::to_string(r.getMinY()) +
           ".." + std::to_string(r.getMaxY());
}

// On a phone, a tablet and a desktop window, for scores of one digit up to the longest a run keeps,
// the score's letters keep clear of the ring's strokes and of the rank badge, in languages drawn
// in different faces.
TEST_F(ResultsScoreTest, TheScoreStandsClearOfTheLeaderboardRingAtEverySizeAndLength)
{
    const std::pair<int, int> windows[]{{390, 844}, {768, 1024}, {1920, 1080}};
    const char* const languages[]{"en", "de", "ar"};
    // A saved run holds its score to a billion: ten digits, the longest the results show.
    const int scores[]{7, 4096, 123456, 1000000000};
    for (const auto& [width, height] : windows) {
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
        for (const char* language : languages) {
            LocManager::getInstance()->setLanguage(language);
            for (const int score : scores) {
                const std::string what = std::to_string(width) + "x" + std::to_string(height) + " " + language +
                                         " " + std::to_string(score);
                SCOPED_TRACE(what);
                setStat(SaveKeys::seenTempoUnlocked, 1);
                EndOfRunScene* board = settledRun(GameMode::classic, Rank::BronzeI);
                board->score = score;
                endRunFromTheCornerMenu(board);
                ASSERT_TRUE(board->_runEnded);
                GameOverPopUp2* results = resultsFromATapOnTheBoard(board);
                ASSERT_NE(results, nullptr);
                ASSERT_TRUE(results->hasSummary());
                AttentionLineEffect* ring = results->getAttentionEffect();
                ASSERT_NE(ring, nullptr) << "a player who never opened the leaderboard sees the ring";
                ASSERT_EQ(results->getScoreLabel()->getString(), std::to_string(score));

                const Rect ringBox = drawnRing(results, ring);
                const Rect scoreBox = drawnScore(results->getScoreLabel());
                const Rect badgeBox = drawnBadge(results->getBadgeHolder());
                ASSERT_GT(ringBox.size.width, 0.0f);
                ASSERT_GT(scoreBox.size.width, 0.0f);
                EXPECT_TRUE(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)).containsPoint(
                    scoreBox.origin))
                    << "the results have arrived: score " << spans(scoreBox);
                EXPECT_FALSE(scoreBox.intersectsRect(ringBox))
                    << "score " << spans(scoreBox) << ", ring " << spans(ringBox);
                EXPECT_FALSE(scoreBox.intersectsRect(badgeBox))
                    << "score " << spans(scoreBox) << ", badge " << spans(badgeBox);
                // Still the score of the row: beside the ring, not under or over it.
                EXPECT_GT(scoreBox.getMaxY(), ringBox.getMinY());
                EXPECT_LT(scoreBox.getMinY(), ringBox.getMaxY());
            }
        }
    }
    LocManager::getInstance()->setLanguage("en");
}

} // namespace
} // namespace engine::test
