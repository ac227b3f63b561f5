/*
 * Builds tempo runs in the three modes and checks what set-up leaves behind: the dealt board, the
 * first level, the timer, the hearts and the labels. It then drives a run by hand through taps,
 * beats, a drag and scene changes. The fixture fixes the random seed before a run is opened,
 * because the opening board is dealt from it. Most tests read protected state through a probe
 * subclass and advance time in steps of 1/64 s. The opening deal and the completion percentage are
 * checked as plain functions, with no fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "game/app/AudioManager.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LocManager.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoFile.h"
#include "game/modes/tempo/TempoOpeningBoard.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/board/BoardSceneTest.h"

namespace {

// The run scene with its set-up state in reach, and the board configuration it handed over.
class TempoProbe : public TimeAttackGameScene {
public:
    // Keeps a copy before passing the config on, one entry per call, so a test can see both what
    // was handed over and how often. The base call has to stay, or the board would never receive
    // its settings.
    void applyBoardConfig(const nlohmann::json& config) override
    {
        configs.push_back(config);
        TimeAttackGameScene::applyBoardConfig(config);
    }

    std::vector<nlohmann::json> configs;
    int types() const { return _numberOfTypes; }
    int startingMoves() const { return _startingMoveNumber; }
    int newTileSpecial() const { return _newTileSpecialType; }
    float tile() const { return _tileSize; }
    // The scale the score readout rests at once its entrance is over. The pop-in test measures the
    // overshoot and undershoot as multiples of it.
    float readoutBase() const { return _scoreLabelScale; }
    engine::Label* readout() const { return _scoreLabel; }
    engine::Label* modeLabel() const { return _modeLabel; }
    engine::Label* speedLabel() const { return _speedLabel; }
    RectangleSprite* fill() const { return _timerFill; }
    RectangleSprite* edge() const { return _timerEdge; }
    const std::vector<ClipSprite*>& heartFills() const { return _heartFills; }
    const std::vector<engine::Sprite*>& heartOutlines() const { return _heartOutlines; }
    int matches() const { return _matchCount; }
    // Rows count along y and columns along x from the grid's origin, and the half steps to the
    // middle of the cell. Row 0, column 2 gives the origin plus (2.5, 0.5) tiles.
    engine::Vec2 cellCentre(int row, int column) const
    {
        return _gridRect.origin + engine::Vec2((column + 0.5f) * _tileSize, (row + 0.5f) * _tileSize);
    }
    // Calls update directly instead of going through the director. A step of 1/64 s is exact in
    // binary floating point, so 16 frames add up to exactly 0.25 s and timings can be checked on a
    // given frame.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            update(1.0f / 64.0f);
    }
};

// Runs opened here hang under the inherited scene pointer, which holds one scene at a time. A
// probe from an earlier open must not be used once another has been opened.
class TimeAttackSceneTest : public engine::test::BoardSceneTest {
protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        // A skip raised in the base set-up only returns from that function, so without this test
        // the rest of this set-up would still run.
        if (IsSkipped())
            return;
        // Has to come before the first seed call, which builds its options from this copy.
        savedOptions = LaunchOptions::current();
        seed(1);
    }

    void TearDown() override
    {
        // Puts the options back before the base teardown, so the seed chosen here does not reach
        // later tests.
        LaunchOptions::setCurrent(savedOptions);
        BoardSceneTest::TearDown();
    }

    // Starts from the saved options, not the current ones, so a second call replaces the seed and
    // leaves everything else as it was. It matters only to runs opened afterwards, since the board
    // is dealt during set-up.
    void seed(unsigned value)
    {
        LaunchOptions options = savedOptions;
        options.hasSeed = true;
        options.seed = value;
        LaunchOptions::setCurrent(options);
    }

    // A new run on its own scene; the previous one goes.
    TempoProbe* open(TempoMode mode, TempoTrackType track = TempoTrackType::vesk1)
    {
        if (scene != nullptr) {
            // The old run is taken off its scene first, then the reference taken by retain below
            // is given up.
            scene->removeAllChildren();
            scene->release();
        }
        scene = engine::Scene::create();
        // Holds the scene beyond the autorelease pool; the matching release is at the top of the
        // next open.
        scene->retain();
        auto* probe = new TempoProbe();
        // The probe is not yet in the autorelease pool here, so a failed init has to delete it
        // directly. Callers get null and are expected to stop there.
        if (!probe->init(mode, track)) {
            delete probe;
            return nullptr;
        }
        // After this the scene's child list is what keeps the probe alive, so the returned pointer
        // is borrowed and the caller must not delete it.
        probe->autorelease();
        scene->addChild(probe);
        return probe;
    }

    LaunchOptions savedOptions;
};

// The expected move number serves twice: as the run's setting and as the number on each of the 16
// dealt tiles. Zen differs from the timed modes in having a fourth tile type and special type 1 on
// new tiles.
TEST_F(TimeAttackSceneTest, SetUpByMode)
{
    struct Case {
        TempoMode mode;
        int types;
        int moves;
        int special;
    };
    const Case cases[] = {
        {TempoMode::infinite, 3, 2, 0},
        {TempoMode::finite, 3, 3, 0},
        {TempoMode::zen, 4, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TempoProbe* run = open(c.mode);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->types(), c.types);
        EXPECT_EQ(run->startingMoves(), c.moves);
        EXPECT_EQ(run->newTileSpecial(), c.special);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const ArtifactTile* tile = run->getTile(row, column);
                ASSERT_NE(tile, nullptr);
                EXPECT_EQ(tile->getNumber(), c.moves);
                EXPECT_EQ(tile->getState().specialType, c.special);
                // Types are numbered from 0, so with three types the highest allowed value is 2.
                EXPECT_LT(static_cast<int>(tile->getType()), c.types);
            }
        // No power-up boxes: only hearts free a tempo board. The time charge keeps its goal.
        EXPECT_EQ(run->getPowerUpSlots().goal, 14);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(run->getPowerUpSlot(slot), nullptr);
            EXPECT_FALSE(run->getPowerUpSlots().slots[slot].charged);
        }
        // The board core is told nothing but these two settings.
        ASSERT_EQ(run->configs.size(), 1u);
        // The config says four types in all three modes, even where the run itself deals only
        // three, so the two counts must not be taken for one another. The whole object is
        // compared, so an extra key fails too.
        EXPECT_EQ(run->configs.front(), (nlohmann::json{{"newGame", false}, {"numberOfTypes", 4}}));
    }
}

TEST_F(TimeAttackSceneTest, FirstZenRunIsRecorded)
{
    GameDataManager* data = GameDataManager::getInstance();
    // Cleared first so that a value left by an earlier run cannot pass for the one written here.
    // An infinite run leaves it at 0, and the second zen run shows that it is a flag and not a
    // counter.
    data->resetPlayerStat(SaveKeys::seenTempoZen);
    ASSERT_NE(open(TempoMode::infinite), nullptr);
    EXPECT_EQ(data->getPlayerStat(SaveKeys::seenTempoZen), 0);
    ASSERT_NE(open(TempoMode::zen), nullptr);
    EXPECT_EQ(data->getPlayerStat(SaveKeys::seenTempoZen), 1);
    ASSERT_NE(open(TempoMode::zen), nullptr);
    EXPECT_EQ(data->getPlayerStat(SaveKeys::seenTempoZen), 1);
}

// The run deals its opening board from the seeded generator, before anything else draws.
TEST_F(TimeAttackSceneTest, OpeningBoardIsTheSeededDeal)
{
    for (unsigned s = 1; s <= 4; ++s) {
        seed(s);
        // Odd seeds open a finite run with three types and even seeds a zen run with four, so both
        // deals are covered.
        const TempoMode mode = s % 2 == 0 ? TempoMode::zen : TempoMode::finite;
        TempoProbe* run = open(mode);
        ASSERT_NE(run, nullptr);
        // A second generator with the same seed repeats the deal outside the scene. If the run
        // drew even one number before dealing, its sequence would be shifted and the boards would
        // part.
        std::mt19937 random(s);
        const auto expected = dealTempoOpeningBoard(random, 4, 4, mode == TempoMode::zen ? 4 : 3);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(run->getTile(row, column)->getType(), expected[row][column]) << s << " " << row << column;
    }
}

TEST(TimeAttackOpeningBoard, NoRunOfThreeOverTwoHundredSeeds)
{
    for (int types : {3, 4}) {
        for (unsigned s = 0; s < 200; ++s) {
            std::mt19937 random(s);
            const auto board = dealTempoOpeningBoard(random, 4, 4, types);
            // Here a is the line and b the start of a window of three. In a line of four only
            // starts 0 and 1 fit, so each board gets 16 checks: four rows and four columns with
            // two windows each.
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b + 2 < 4; ++b) {
                    EXPECT_FALSE(board[a][b] == board[a][b + 1] && board[a][b] == board[a][b + 2])
                        << "seed " << s << " row " << a;
                    EXPECT_FALSE(board[b][a] == board[b + 1][a] && board[b][a] == board[b + 2][a])
                        << "seed " << s << " column " << a;
                }
            for (const auto& row : board)
                for (TileType type : row)
                    EXPECT_LT(static_cast<int>(type), types);
        }
    }
}

// The level in force at the start comes from the track's shipped file, through the developer
// switches.
TEST_F(TimeAttackSceneTest, FirstLevelFromTheTrackFile)
{
    struct Case {
        TempoMode mode;
        TempoTrackType track;
        bool fourMatches;
        bool steady;
    };
    const Case cases[] = {
        {TempoMode::infinite, TempoTrackType::vesk3, false, false},
        {TempoMode::finite, TempoTrackType::tandril2, false, false},
        {TempoMode::zen, TempoTrackType::quillon1, false, false},
        {TempoMode::infinite, TempoTrackType::vesk2, true, false},
        {TempoMode::zen, TempoTrackType::vesk2, true, false},
        {TempoMode::infinite, TempoTrackType::tandril1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(getTrackInfo(c.track).key + " mode " + std::to_string(static_cast<int>(c.mode)));
        GameDataManager* data = GameDataManager::getInstance();
        // Both switches are written in every case, so none carries over from the case before, and
        // they are set before open because the level queue is built during set-up.
        data->debugTempoFourMatchesPerLevel = c.fourMatches;
        data->debugTempoSteadySpeed = c.steady;
        TempoProbe* run = open(c.mode, c.track);
        ASSERT_NE(run, nullptr);
        // Infinite runs use one file of the track; finite and zen share the other, which the
        // second argument selects.
        const std::string path = TempoFile::pathFor(getTrackInfo(c.track).key, c.mode != TempoMode::infinite);
        // The expected values go through the same parser and queue builder as the game. What is
        // tested is that the run picks the right file and options, not that the parser reads it
        // correctly.
        const TempoFile file = TempoFile::fromText(engine::FileUtils::getInstance()->getStringFromFile(path), path);
        TempoFile::QueueOptions options;
        options.zen = c.mode == TempoMode::zen;
        options.fourMatchesPerLevel = c.fourMatches;
        options.steadySpeed = c.steady;
        const std::deque<LevelEntry> expected = file.buildLevelQueue(options);
        // The level in force is not taken off the queue at the start: it is the front entry, and
        // the queue still has its full length.
        ASSERT_EQ(run->getLevelQueue().size(), expected.size());
        EXPECT_EQ(run->getLevelCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(run->getLevelMatchGoal(), expected.front().matches);
        EXPECT_FLOAT_EQ(run->getTempoTimer().duration, file.getSpeedZoneSeconds(expected.front().speed));
        EXPECT_FALSE(run->getTempoTimer().isDone());
        if (c.fourMatches) {
            // With the switch on, a level asks for four matches, or five in zen.
            EXPECT_EQ(run->getLevelMatchGoal(), c.mode == TempoMode::zen ? 5 : 4);
        }
        if (c.steady) {
            for (const LevelEntry& level : run->getLevelQueue())
                EXPECT_EQ(level.speed, 0);
        }
        // The goals are loaded in zen as well, although no hearts are shown there.
        for (int heart = 0; heart < 3; ++heart)
            EXPECT_EQ(run->getHeartChargeGoal(heart), file.getHeartGoal(heart));
    }
}

TEST_F(TimeAttackSceneTest, ZenShowsNoTimerHeartsOrTap)
{
    TempoProbe* zen = open(TempoMode::zen);
    ASSERT_NE(zen, nullptr);
    // Zen still builds the timer bar and its edge and merely hides them, whereas the hearts and
    // the tap area are not created at all. Code that reaches for a heart in zen will find empty
    // lists.
    ASSERT_NE(zen->fill(), nullptr);
    EXPECT_FALSE(zen->fill()->isVisible());
    EXPECT_FALSE(zen->edge()->isVisible());
    EXPECT_TRUE(zen->heartFills().empty());
    EXPECT_TRUE(zen->heartOutlines().empty());
    EXPECT_EQ(zen->getChildByName("modeLabelTap"), nullptr);

    TempoProbe* infinite = open(TempoMode::infinite);
    ASSERT_NE(infinite, nullptr);
    EXPECT_TRUE(infinite->fill()->isVisible());
    // The bar is visible but has no height yet, since no tempo time has passed.
    EXPECT_FLOAT_EQ(infinite->fill()->getScaleY(), 0.0f);
    EXPECT_TRUE(infinite->edge()->isVisible());
    EXPECT_EQ(infinite->heartFills().size(), 3u);
    EXPECT_NE(infinite->getChildByName("modeLabelTap"), nullptr);
}

TEST_F(TimeAttackSceneTest, TapSwapsModeAndSpeedLabels)
{
    TempoProbe* run = open(TempoMode::finite, TempoTrackType::vesk2);
    ASSERT_NE(run, nullptr);
    run->step(20);
    ASSERT_TRUE(run->modeLabel()->isVisible());
    EXPECT_FALSE(run->speedLabel()->isVisible());
    std::string expected = LocManager::getInstance()->getText("tempo_speedX", "");
    // Speeds are stored from 0 and shown from 1, so a level with speed 0 reads as 1 in the label.
    // The text is already in place while the label is hidden.
    replaceAll(expected, "[x]", std::to_string(run->getLevelQueue().front().speed + 1));
    EXPECT_EQ(run->speedLabel()->getString(), expected);

    auto* tap = dynamic_cast<SimpleButton*>(run->getChildByName("modeLabelTap"));
    ASSERT_NE(tap, nullptr);
    auto press = [tap] {
        tap->press(false);
        tap->release(false);
    };
    press();
    EXPECT_FALSE(run->modeLabel()->isVisible());
    EXPECT_TRUE(run->speedLabel()->isVisible());
    press();
    EXPECT_TRUE(run->modeLabel()->isVisible());
    EXPECT_FALSE(run->speedLabel()->isVisible());
}

TEST_F(TimeAttackSceneTest, HeartsSitUnderTheReadout)
{
    TempoProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    // A heart is 0.4 of a tile high and the centres lie 1.5 hearts apart around the middle of the
    // screen. With a tile of 100 pixels that is a height of 40 and centres at -60, 0 and +60 from
    // the middle.
    const float s = run->tile() * 0.4f;
    const float w = engine::Director::getInstance()->getWinSizeInPixels().width;
    ASSERT_EQ(run->heartOutlines().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(run->heartOutlines()[i]->getPositionX(), w / 2 + 1.5f * s * (i - 1), 1e-3);
        EXPECT_EQ(run->heartFills()[i]->getPosition(), run->heartOutlines()[i]->getPosition());
        EXPECT_NEAR(run->heartOutlines()[i]->getBoundingBox().size.height, s, 1e-3);
        EXPECT_FLOAT_EQ(run->heartFills()[i]->clipPct, 0.0f);
        // The y axis points up, so a smaller y is lower on the screen.
        EXPECT_LT(run->heartOutlines()[i]->getPositionY(), run->readout()->getPositionY());
    }
}

// Drawn, the three outlines change what is on screen at their places; without them nothing does.
TEST_F(TimeAttackSceneTest, ReadBackFindsThreeOutlines)
{
    TempoProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    // No frame is stepped between the two pictures, so hiding the outlines is the only change
    // between them.
    auto frame = [this] { return draw({scene}); };
    const auto shown = frame();
    for (engine::Sprite* outline : run->heartOutlines())
        outline->setVisible(false);
    const auto hidden = frame();
    ASSERT_EQ(shown.width, hidden.width);
    for (engine::Sprite* outline : run->heartOutlines()) {
        const engine::Rect box = outline->getBoundingBox();
        // Pixels are read from the bottom because the node boxes are measured that way. For a box
        // of 40 by 40, more than 160 of its 1600 pixels must differ.
        int changed = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                if (shown.fromBottom(x, y) != hidden.fromBottom(x, y))
                    ++changed;
        // The ring covers a good part of its box, and its middle stays clear.
        EXPECT_GT(changed, static_cast<int>(box.size.width * box.size.height * 0.1f));
        const engine::Vec2 centre = outline->getPosition();
        const int cx = static_cast<int>(centre.x);
        const int cy = static_cast<int>(centre.y);
        EXPECT_EQ(shown.fromBottom(cx, cy), hidden.fromBottom(cx, cy));
    }
}

TEST_F(TimeAttackSceneTest, ReadoutPopsInThenTheBeatPulsesTheEdge)
{
    TempoProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    const float base = run->readoutBase();
    EXPECT_FLOAT_EQ(run->readout()->getScale(), 0.0f);
    // The entrance lasts half a second: 16 frames up to 1.25 of the resting scale, 8 down to 0.75
    // and 8 back to 1. The last 8 frames show that it then stays put.
    run->step(16);
    EXPECT_NEAR(run->readout()->getScale(), 1.25f * base, 1e-4);
    run->step(8);
    EXPECT_NEAR(run->readout()->getScale(), 0.75f * base, 1e-4);
    run->step(8);
    EXPECT_NEAR(run->readout()->getScale(), base, 1e-4);
    run->step(8);
    EXPECT_NEAR(run->readout()->getScale(), base, 1e-4);

    // Raising the flag by hand stands in for a beat from the music. The scene has to clear it
    // again, which is checked after the pulse.
    AudioManager::getInstance()->startBeatHit = true;
    for (int frame = 1; frame <= 16; ++frame) {
        run->step(1);
        const float p = frame / 16.0f;
        // The edge jumps to four times its height and eases back to 1 over 16 frames, a quarter of
        // a second.
        EXPECT_NEAR(run->edge()->getScaleY(), 4.0f - 3.0f * easeOutQuadUnit(p), 1e-4) << frame;
    }
    EXPECT_FALSE(AudioManager::getInstance()->startBeatHit);
    EXPECT_NEAR(run->readout()->getScale(), base, 1e-4);
}

TEST_F(TimeAttackSceneTest, RestartKeepsTheRunAndATrackPickSwitchesIt)
{
    engine::Director* director = engine::Director::getInstance();
    AudioManager* audio = AudioManager::getInstance();
    audio->setTempoMode(true);
    // Looks the run up afresh in the running scene, because a restart or a track pick replaces the
    // whole scene. Earlier pointers are only compared by address afterwards, never followed.
    auto running = [director]() -> TimeAttackGameScene* {
        for (engine::Node* child : director->getRunningScene()->getChildren())
            if (auto* run = dynamic_cast<TimeAttackGameScene*>(child))
                return run;
        return nullptr;
    };
    director->runWithScene(TimeAttackGameScene::createScene(TempoMode::finite, TempoTrackType::tandril1));
    director->mainLoopWithDelta(1.0f / 64.0f);
    TimeAttackGameScene* first = running();
    ASSERT_NE(first, nullptr);
    // With the bank unloaded, the name check further down can pass only if the restart loads it
    // again.
    audio->unloadGameBank();
    first->restart();
    director->mainLoopWithDelta(1.0f / 64.0f);
    TimeAttackGameScene* second = running();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getTempoMode(), TempoMode::finite);
    EXPECT_EQ(second->getTrack(), TempoTrackType::tandril1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the loaded name may carry more after the track's bank name.
    EXPECT_EQ(audio->getGameBankName().rfind(getTrackInfo(TempoTrackType::tandril1).bankName, 0), 0u)
        << audio->getGameBankName();

    // A pick in the track pager leaves for a run on that track, in its skin.
    PopUpManager* popUps = nullptr;
    for (engine::Node* child : second->getChildren())
        if (auto* manager = dynamic_cast<PopUpManager*>(child))
            popUps = manager;
    ASSERT_NE(popUps, nullptr);
    ASSERT_TRUE(popUps->tempoModeSelectedCallback);
    // Calls the handler that the run installed on its pop-up manager, so the pager itself need not
    // be opened.
    popUps->tempoModeSelectedCallback(TempoMode::zen, TempoTrackType::vesk3);
    director->mainLoopWithDelta(1.0f / 64.0f);
    TimeAttackGameScene* third = running();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
    EXPECT_EQ(third->getTempoMode(), TempoMode::zen);
    EXPECT_EQ(third->getTrack(), TempoTrackType::vesk3);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), getTrackInfo(TempoTrackType::vesk3).skin);
    EXPECT_EQ(audio->getGameBankName().rfind(getTrackInfo(TempoTrackType::vesk3).bankName, 0), 0u)
        << audio->getGameBankName();
    // Undoes the shared state this test changed. The writable path is set after the director's
    // restart, so the fixture's folder is the one in force when the test ends.
    audio->setTempoMode(false);
    director->restartDirector();
    engine::FileUtils::getInstance()->setWritablePath(dir / "data/");
}

// A run can be played: a drag that lines up three tiles clears them through the board core.
TEST_F(TimeAttackSceneTest, AMoveThatLinesUpThreeClearsThem)
{
    TempoProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    // Input has to wait until the board is idle. The limit of 400 frames, 6.25 s, turns a board
    // that never settles into a failure instead of a hang.
    for (int frame = 0; frame < 400 && run->isBusy(); ++frame)
        run->step(1);
    ASSERT_FALSE(run->isBusy());
    int types[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            types[row][column] = static_cast<int>(run->getTile(row, column)->getType());
    // Takes the grid by reference to keep both dimensions, and checks the row and the column
    // window for each pair of a and b in one pass.
    auto hasRun = [](const int (&grid)[4][4]) {
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b + 2 < 4; ++b)
                if ((grid[a][b] == grid[a][b + 1] && grid[a][b] == grid[a][b + 2])
                    || (grid[b][a] == grid[b + 1][a] && grid[b][a] == grid[b + 2][a]))
                    return true;
        return false;
    };
    // The first one-cell slide of a row or a column that makes a run.
    struct Slide {
        int row, column;
        float dx, dy;
    };
    std::vector<Slide> found;
    for (int line = 0; line < 4; ++line)
        for (int by : {1, -1}) {
            // A slide wraps round, so each cell takes the type of the neighbour it is moving away
            // from: the row A B C D moved by 1 becomes D A B C. Adding 4 before the remainder
            // keeps the index from going negative when c is 0 and by is 1.
            int rowShift[4][4], columnShift[4][4];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    rowShift[r][c] = r == line ? types[r][(c - by + 4) % 4] : types[r][c];
                    columnShift[r][c] = c == line ? types[(r - by + 4) % 4][c] : types[r][c];
                }
            // The whole line moves together, so any tile in it could be dragged; the first one is
            // used.
            if (hasRun(rowShift))
                found.push_back({line, 0, static_cast<float>(by), 0.0f});
            if (hasRun(columnShift))
                found.push_back({0, line, 0.0f, static_cast<float>(by)});
        }
    // The fixed seed makes this the same board on every run, so whether a slide exists does not
    // depend on chance.
    ASSERT_FALSE(found.empty());
    const Slide slide = found.front();
    engine::Touch touch;
    // Touches carry view coordinates, so the scene point is converted before it is stored.
    auto put = [&touch](const engine::Vec2& at) {
        const engine::Vec2 view = engine::Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(1, view.x, view.y);
    };
    ArtifactTile* tile = run->getTile(slide.row, slide.column);
    const engine::Vec2 start = run->cellCentre(slide.row, slide.column);
    put(start);
    run->tileTouchBegan(tile, &touch);
    // A drag of exactly one tile size shifts the line by the one cell that the search assumed.
    put(start + engine::Vec2(slide.dx, slide.dy) * run->tile());
    run->tileTouchMoved(tile, &touch);
    run->tileTouchEnded(tile, &touch);
    // The match is counted some frames after the finger lifts, so the loop runs until the first
    // one or gives up after 400 frames.
    for (int frame = 0; frame < 400 && run->matches() == 0; ++frame)
        run->step(1);
    EXPECT_GT(run->matches(), 0);
}

// The selection screens reach a run through the scene routes.
TEST_F(TimeAttackSceneTest, RouteBuildsTheRun)
{
    // Stored in the fixture's own pointer and retained, just as open does, so it is held the same
    // way as a scene made there.
    scene = SceneRoutes::tempoGame(TempoMode::zen, TempoTrackType::vesk3);
    ASSERT_NE(scene, nullptr);
    scene->retain();
    TimeAttackGameScene* run = nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<TimeAttackGameScene*>(child))
            run = layer;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getTempoMode(), TempoMode::zen);
    EXPECT_EQ(run->getTrack(), TempoTrackType::vesk3);
}

// The share is level index plus progress, over the level count, rounded down: (0 + 0.5) / 4 is
// 12.5 and gives 12. A full last level stays at 99 until the run is completing. An index past the
// end is held at 100, and a track with no levels gives 0.
TEST(TimeAttackCompletion, PercentOfTheTrack)
{
    struct Case {
        int levelIndex;
        float progress;
        int levelCount;
        bool completing;
        int percent;
    };
    const Case cases[] = {
        {0, 50, 4, false, 12},
        {1, 0, 3, false, 33},
        {3, 100, 4, false, 99},
        {3, 100, 4, true, 100},
        {5, 100, 4, true, 100},
        {0, 0, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeAttackGameScene::completionPercent(c.levelIndex, c.progress, c.levelCount, c.completing),
            c.percent)
            << c.levelIndex << " " << c.progress << " " << c.levelCount << " " << c.completing;
}

} // namespace
