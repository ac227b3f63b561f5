#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/RichText.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/LevelClearedEffect.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"

namespace engine::test {
namespace {

// The mascot hangs in the band over the board beside its words and the goal bar. At a phone's
// and a tablet's size the lessons run from the first guided step to the hand-over, each prompt
// brought on by the hooks the board calls after its clears and refills: in every frame no letter
// shown lies under the mascot or its shadow (read back once at each place the mascot comes to),
// nor does the mascot come down over the bar or the tiles.
class TutorialMascotRoomTest : public TutorialTest {
protected:
    // A device drawing 30 frames a second: half the frames of the fixture's step.
    static constexpr float kFrame = 1.0f / 30.0f;

    void useWindow(int width, int height)
    {
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
    }

    // The letters of the prompt and the praise the player can see now.
    static std::vector<Rect> spokenLetters(TutorialProbe* tutorial)
    {
        std::vector<Rect> boxes;
        for (ui::RichText* words : {tutorial->_prompt, tutorial->getPraiseNode()})
            MascotRoom::addDrawnLetters(words, tutorial, boxes);
        return boxes;
    }

    // Every letter the player can see now: those, a banner's and the closing logo's.
    static std::vector<Rect> drawnWords(TutorialProbe* tutorial)
    {
        std::vector<Rect> boxes = spokenLetters(tutorial);
        for (TileEffectNode* node : tutorial->_effectNodes)
            if (auto* banner = dynamic_cast<LevelClearedEffect*>(node))
                MascotRoom::addDrawnLetters(banner->getLabel(), tutorial, boxes);
        for (Sprite* logo : {tutorial->logoSprite, tutorial->logoDotSprite})
            if (logo != nullptr && MascotRoom::shownOnScreen(logo) && logo->getTextureRect().size.width > 0)
                boxes.push_back(
                    MascotRoom::quadInScene(logo->getQuad(), logo->getAffineTransformToAncestor(tutorial)));
        return boxes;
    }

    static MascotRoom::Frame frameOf(TutorialProbe* tutorial)
    {
        MascotRoom::Frame frame;
        frame.scene = tutorial;
        frame.snake = tutorial->getSnake();
        frame.shadow = tutorial->getSnakeShadow();
        frame.spoken = spokenLetters(tutorial);
        frame.words = drawnWords(tutorial);
        frame.bar = tutorial->getProgressBar()->getTrackBox();
        frame.barShown = MascotRoom::shownOnScreen(tutorial->progressBarDrawNode);
        frame.grid = tutorial->_gridRect;
        frame.unit = tutorial->_unit;
        return frame;
    }

    void check(TutorialProbe* tutorial) { room.check(frameOf(tutorial)); }

    // Frames, each checked, until the condition holds; false when it never did.
    template <typename Condition>
    bool play(TutorialProbe* tutorial, Condition condition, int limit = 1500)
    {
        for (int frame = 0; frame < limit; ++frame) {
            if (condition())
                return true;
            if (!tutorial->isRunning())
                return false;
            Director::getInstance()->getScheduler()->update(kFrame);
            check(tutorial);
        }
        return condition();
    }

    // Until the mascot has said its words and closed its mouth, or has gone with nothing left to
    // begin. The first time it is heard out where it entered, its shadow is read back: from then
    // on until it leaves, each frame's letters are held against that too.
    void hearOut(TutorialProbe* tutorial, const char* words)
    {
        EXPECT_TRUE(play(tutorial, [&] {
            const Snake* snake = tutorial->getSnake();
            const bool quiet = snake != nullptr && (snake->getState() == Snake::kIdle ||
                                                    (snake->getState() == Snake::kHidden && !tutorial->stepRequest));
            return quiet && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty();
        })) << words;
        room.readShadowOnce(frameOf(tutorial));
        check(tutorial);
    }

    // Locked tiles cleared as a match would: fresh tiles in their cells.
    static void clearLockedTiles(TutorialProbe* tutorial)
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (tutorial->getTile(row, column)->getNumber() < 1)
                    tutorial->placeTile(ArtifactTile::create(SkinType::tilvan1, TileType::circle, TileType::none, -1, 1,
                                            Size(tutorial->_tileSize, tutorial->_tileSize), 3, MoveDirection::none,
                                            5, 5),
                        row, column, false);
    }

    static std::vector<std::vector<ClearTile>> oneRun(TutorialProbe* tutorial)
    {
        return {{ClearTile{tutorial->getTile(0, 0), 0, 0, 0}}};
    }

    // A locked-tile step's urging prompt once the last is 3 s old, then its goal: that many
    // locked tiles cleared, and the next step begun.
    void urgeThenReachGoal(TutorialProbe* t, int lockedCleared, int nextStep)
    {
        clearLockedTiles(t);
        t->_promptAge = 3.5f;
        t->onFillNewTilesComplete();
        hearOut(t, "tut_2_keepClearingLockedTiles");
        clearLockedTiles(t);
        t->_matchCounters.anyLockedTiles = lockedCleared;
        t->onFillNewTilesComplete();
        ASSERT_TRUE(play(t, [&] { return t->lastBegunStep == nextStep; }));
    }

    // The lessons from the first guided step to the hand-over.
    void playLessons(const char* language)
    {
        LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath(language), language);
        TutorialProbe* t = make(1);
        hearOut(t, "tut_1_match3");
        // Step 1: three prompts as the board grows, then the goal and its banner.
        for (const char* words : {"tut_1_keepMakingMatches", "tut_1_eachMatchFillsUpBar", "tut_1_tryToFillUpTheWholeBar"}) {
            ++t->promptCounter;
            t->onFillNewTilesComplete();
            hearOut(t, words);
        }
        t->clearCounter = 10;
        t->onFillNewTilesComplete();
        ASSERT_TRUE(play(t, [&] { return t->lastBegunStep == 2; }));
        hearOut(t, "tut_2_clearLockedTile");
        // Step 2: the first locked tile cleared, then the next prompt once the last is 3 s old.
        clearLockedTiles(t);
        t->onFillNewTilesComplete();
        hearOut(t, "tut_2_lockedTileCantBeMoved");
        ASSERT_NO_FATAL_FAILURE(urgeThenReachGoal(t, 7, 3));
        hearOut(t, "tut_3_tilesLockInOneDirection");
        // Step 3.
        for (const char* words : {"tut_3_tilesLockHorizontally", "tut_3_directionalLastMove"}) {
            clearLockedTiles(t);
            t->onFillNewTilesComplete();
            hearOut(t, words);
        }
        ASSERT_NO_FATAL_FAILURE(urgeThenReachGoal(t, 11, 4));
        hearOut(t, "tut_4_tilesOneMove");
        // Step 4: no counting tiles left, then the chain of five prompts, each after 2 s.
        clearLockedTiles(t);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                t->getTile(row, column)->setSpecialType(1);
        for (int prompt = 0; prompt < 6; ++prompt) {
            t->_promptAge = 2.5f;
            t->onClearRuns(oneRun(t), 0, 0, true, 0, 0);
            hearOut(t, "tut_4_keepClearingTiles and the chain");
        }
        EXPECT_EQ(t->getShownPrompts().size(), 5u);
        // The goal, the closing banner and the finale.
        t->clearCounter = 20;
        t->onClearRuns(oneRun(t), 0, 0, true, 0, 0);
        ASSERT_TRUE(play(t, [&] { return t->finaleStarted; }));
        // The closing words come after the logo; the mascot stays to say them.
        bool closingWordsShown = false;
        EXPECT_TRUE(play(t, [&] {
            closingWordsShown |= t->enjoyShown && t->_prompt != nullptr && MascotRoom::shownOnScreen(t->_prompt) &&
                                 t->_prompt->isRevealComplete();
            return t->isFinished();
        }));
        EXPECT_TRUE(closingWordsShown);
    }

    MascotRoom room;
};

// German's long words make the tallest prompts of the phone's band; the smallest phone leaves
// the mascot, the closing logo and the words least room, and Arabic's are drawn by the system
// font; a phone turned on its side has the shortest band, a tablet on its side the widest.
TEST_F(TutorialMascotRoomTest, NoLetterLiesUnderTheMascotOrOverTheBarAndItStaysOffTheTiles)
{
    struct Case {
        int width;
        int height;
        const char* language;
    };
    for (const Case& c : {Case{390, 844, "en"}, Case{768, 1024, "en"}, Case{390, 844, "de"}, Case{375, 667, "de"},
             Case{375, 667, "ar"}, Case{844, 390, "de"}, Case{1024, 768, "en"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.language);
        useWindow(c.width, c.height);
        room.clear();
        playLessons(c.language);
        EXPECT_EQ(room.coveredLetters, 0);
        EXPECT_EQ(room.shadowsMissed, 0);
        EXPECT_EQ(room.overBoard, 0);
        EXPECT_EQ(room.lettersOverBoard, 0);
        EXPECT_GT(room.lettersSeen, 0);
        EXPECT_GT(room.framesOut, 600) << "the mascot was out through the lessons";
        // Its entrances took in both sides, and with the English words the seed's draws give a
        // low one too.
        const float top = static_cast<float>(c.height) - 4 * LayoutMetrics::getInstance()->gridUnit;
        auto seen = [&](bool fromLeft, bool atTop) {
            return std::any_of(room.entries.begin(), room.entries.end(), [&](const MascotRoom::Entry& entry) {
                return entry.fromLeft == fromLeft && (std::abs(entry.y - top) < 0.5f) == atTop;
            });
        };
        EXPECT_TRUE(seen(true, true) && seen(false, true));
        if (std::string(c.language) == "en") {
            EXPECT_TRUE(seen(true, false) || seen(false, false));
        }
    }
}

} // namespace
} // namespace engine::test
