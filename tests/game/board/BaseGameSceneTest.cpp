/*
 * Checks the shared behaviour of a board scene frame by frame: layout, opening drop, drawing, busy
 * state, shakes, animations, refills, overlays, saving and snapshot history. FileBoardScene reads
 * its grid from a file, queues the tiles for the drop and counts two completion hooks; the fixture
 * holds the scene and feeds it fixed frames through step. The opening drop finishes on frame 47,
 * so tests that need a resting board step 80 frames first. The snapshots, their index and the flag
 * that clears them are static, so they pass from one board to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardFileReader.h"
#include "game/board/MiddlePopRecord.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "engine/platform/FileUtils.h"
#include <filesystem>
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/ScreenWipe.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileSkin.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;
// Each type stands once in each row and column, so no two equal tiles touch and no run exists at
// the start.
constexpr const char* kLatinSquare = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n";

// A pop-up with a size and no content, used to bring the pop-up manager into its open state.
class PlainPopUp : public PopUp {
public:
    // Returns an autoreleased pop-up, so the caller must hand it to an owner before the pool is
    // next cleared.
    static PlainPopUp* make()
    {
        auto* popUp = new PlainPopUp();
        popUp->init();
        popUp->setContentSize(Size(300, 200));
        popUp->autorelease();
        return popUp;
    }
    // Nothing in this pop-up depends on whether it is the topmost one.
    void setOnTop(bool) override {}
};

// A board scene whose opening grid comes from a ".tilvan" file, with its state in reach.
class FileBoardScene : public BaseGameScene {
public:
    explicit FileBoardScene(std::string file) : _file(std::move(file)) {}

    // Creates the tiles hidden and queues them from the bottom row up, left to right, which is the
    // order in which they drop. Links in the file are not applied here, so a board with linked
    // tiles would come out unlinked.
    void createInitialTiles() override
    {
        BoardCellGrid cells{};
        int twoStars = 0, threeStars = 0;
        BoardFileReader::parsePuzzleFile(_file, cells, twoStars, threeStars);
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        for (int row = 0; row < _rows; ++row) {
            _grid[row] = new ArtifactTile*[_columns];
            for (int column = 0; column < _columns; ++column) {
                const BoardCell& cell = cells[row][column];
                ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                    static_cast<TileType>(cell.splitType), cell.splitLayout, cell.special, Size(_tileSize, _tileSize),
                    cell.number, static_cast<MoveDirection>(cell.blockedDirection), _unit, zOrder::tile,
                    tileCallbacks());
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(cellX(column), cellY(row)));
                // The drop shows each tile as it is released; until then it already has its final
                // position but must not be seen.
                tile->setVisible(false);
                _openingDropQueue.push_back(tile);
                addChild(tile, zOrder::tile);
                _grid[row][column] = tile;
            }
        }
    }

    // The two hooks only count, so a test can pin down the frame on which one runs and would
    // notice a second run.
    void onGridInitialDropFinish() override { ++dropFinishes; }
    void onFillNewTilesComplete() override { ++fillsComplete; }

    int dropFinishes = 0;
    int fillsComplete = 0;

    using BaseGameScene::_clearDelayTimer;
    using BaseGameScene::_gridOrigin;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_gridTop;
    using BaseGameScene::_openingDropQueue;
    using BaseGameScene::_pendingTiles;
    using BaseGameScene::_promptPosition;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_refillTimer;
    using BaseGameScene::_snapTimer;
    using BaseGameScene::_tileFalls;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_topBandHeight;
    using BaseGameScene::_undoSlideTimer;
    using BaseGameScene::_unit;
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_undoButton;
    using BaseGameScene::_shakeLevel;
    using BaseGameScene::_shakeTimer;
    using BaseGameScene::_shakeAmplitude;
    using BaseGameScene::_savePending;
    using BaseGameScene::_saveSlotExists;
    using BaseGameScene::_gameOverShade;
    using BaseGameScene::_gridTouchManager;
    using BaseGameScene::_touchManager;
    using BaseGameScene::_playTime;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_random;
    using BaseGameScene::_deferredBlockedChecks;
    using BaseGameScene::_clearEffects;
    using BaseGameScene::_grid;
    using BaseGameScene::_screenWipe;
    using BaseGameScene::_attentionEffects;
    using BaseGameScene::_screenFill;

private:
    std::string _file;
};

// Gives each test a 750 by 1334 frame and two board files. Unlike the boards, the save directory
// is left to the one test that needs it.
class BaseGameSceneTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        // The base class may have skipped the test, in which case nothing below may run.
        if (IsSkipped())
            return;
        this->useFrameSize(750, 1334);
        LayoutMetrics::destroyInstance();
        std::ofstream(dir / "f1.tilvan") << kLatinSquare;
        // The bottom row reads 0, 0, 1, 0: once the 1 in column 2 is cleared, a new square there
        // would complete a run, which the refill tests rely on.
        std::ofstream(dir / "f2.tilvan") << "2,3,2,3\n3,2,3,2\n2,3,2,3\n0,0,1,0\n";
    }

    // The scene goes first and the layout metrics after it, so no board outlives the metrics it
    // was laid out with. A skipped test gets here with a null scene.
    void TearDown() override
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
            scene = nullptr;
        }
        LayoutMetrics::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    // A scene holding a fresh board; the scene is kept alive by the test.
    FileBoardScene* makeBoard(const std::string& file = "f1.tilvan")
    {
        // Ends the earlier board before the new one is made. Tests count on this: they call
        // makeBoard again to see what the end of a scene does, and pointers to the old board are
        // dead from then on.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        scene->retain();
        auto* board = new FileBoardScene(dir / file);
        EXPECT_TRUE(board->init(nlohmann::json::object()));
        // Leaves the scene's reference from addChild as the one that keeps the board alive.
        board->autorelease();
        scene->addChild(board);
        return board;
    }

    // A node only the test holds, so a count of 1 shows the animations gave back theirs.
    static Node* keptNode()
    {
        Node* node = Node::create();
        node->retain();
        // A created node is still owed one release by the autorelease pool. Clearing the pool now
        // brings the count from 2 down to 1, the test's own reference.
        PoolManager::getInstance()->getCurrentPool()->clear();
        return node;
    }

    // One frame is 1/64 s, so the usual 80 frames are 1.25 s.
    static void step(BaseGameScene* board, int frames)
    {
        for (int i = 0; i < frames; ++i)
            board->update(kFrameStep);
    }

    tilvan::test::TempDir dir;
    Scene* scene = nullptr;
};

TEST_F(BaseGameSceneTest, LaysTheBoardOutOnATallScreen)
{
    FileBoardScene* board = makeBoard();
    struct Case {
        const char* what;
        float actual, expected;
    };
    // The values hang together. The grid is centred, (750 − 538.7308) / 2 = 105.6346, and its rect
    // starts one unit further in; four tiles and two units make up its width. Its top is 171.2394
    // + 538.7308 = 709.9702, which leaves a band of 624.0298 up to 1334 with the prompt in its
    // middle. The buttons sit at half the height below the grid and mirror each other: 750 −
    // 172.0139 = 577.9861.
    const Case cases[] = {
        {"unit", board->_unit, 3.8481f},
        {"tile", board->_tileSize, 132.7587f},
        {"grid width", board->_gridRect.size.width, 538.7308f},
        {"origin x", board->_gridOrigin.x, 105.6346f},
        {"origin y", board->_gridOrigin.y, 171.2394f},
        {"rect x", board->_gridRect.origin.x, 109.4827f},
        {"rect y", board->_gridRect.origin.y, 175.0875f},
        {"top band", board->_topBandHeight, 624.0298f},
        {"grid top", board->_gridTop, 709.9702f},
        {"prompt x", board->_promptPosition.x, 375.0f},
        {"prompt y", board->_promptPosition.y, 1021.9851f},
        {"corner x", board->_cornerButton->getPosition().x, 172.0139f},
        {"corner y", board->_cornerButton->getPosition().y, 85.6197f},
        {"undo x", board->_undoButton->getPosition().x, 577.9861f},
        {"undo y", board->_undoButton->getPosition().y, 85.6197f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 0.01f) << c.what;
}

TEST_F(BaseGameSceneTest, OpeningTilesDropInOneByOneAndSettle)
{
    FileBoardScene* board = makeBoard();
    // Copied, because the board takes tiles off its queue as it releases them.
    std::vector<ArtifactTile*> order(board->_openingDropQueue.begin(), board->_openingDropQueue.end());
    ASSERT_EQ(order.size(), 16u);
    // The last line of the file is row 0, so (3, 0) is the first number written and (0, 0) the
    // first of the last line.
    EXPECT_EQ(board->getTile(3, 0)->getType(), TileType::square);
    EXPECT_EQ(board->getTile(0, 0)->getType(), TileType::hexagon);

    // Index k holds the frame on which tile k + 1 first showed or landed; -1 means not yet.
    std::vector<int> shownAt(16, -1), landedAt(16, -1);
    int snapshotFrame = -1;
    // The index is static, so it is set to 0 here to let 1 mark the first snapshot of this board.
    BaseGameScene::_snapshotIndex = 0;
    for (int frame = 1; frame <= 48; ++frame) {
        board->update(kFrameStep);
        for (int k = 0; k < 16; ++k) {
            if (shownAt[k] < 0 && order[k]->isVisible()) {
                shownAt[k] = frame;
                // Released one tile above the grid's top edge, one frame (1/12 of the drop,
                // eased in) on its way down.
                const float start = board->_gridRect.origin.y + board->_gridRect.size.height + board->_tileSize -
                                    order[k]->getPosition().y;
                // The tile node already stands in its cell and only its body is offset while
                // falling. Half a tile is subtracted because that is where the body rests.
                const float offset = order[k]->getBody()->getPosition().y - board->_tileSize / 2;
                // The drop takes 12 frames and eases in with the square of the time, so after one
                // frame (1/12)² = 1/144 of the way is done.
                EXPECT_NEAR(offset, start * (1.0f - 1.0f / 144.0f), 0.01f) << "tile " << k + 1;
            }
            if (landedAt[k] < 0 && order[k]->isLanded())
                landedAt[k] = frame;
        }
        if (snapshotFrame < 0 && BaseGameScene::_snapshotIndex == 1)
            snapshotFrame = frame;
        // Checked on both sides, so the hook is known to run on frame 47 exactly, four frames
        // after the last landing.
        if (frame == 46) {
            EXPECT_EQ(board->dropFinishes, 0);
        }
        if (frame == 47) {
            EXPECT_EQ(board->dropFinishes, 1);
        }
    }
    for (int k = 1; k <= 16; ++k) {
        // Tile 1 shows on frame 2 and lands on frame 13; tile 16 shows on 32 and lands on 43.
        EXPECT_EQ(shownAt[k - 1], 2 * k) << "tile " << k;
        EXPECT_EQ(landedAt[k - 1], 2 * k + 11) << "tile " << k;
    }
    // The snapshot is taken on the frame of the last landing, before the finish hook runs.
    EXPECT_EQ(snapshotFrame, 43);
    EXPECT_FALSE(board->isBusy());
    EXPECT_EQ(BaseGameScene::_gridSnapshots.size(), 1u);
}

TEST_F(BaseGameSceneTest, SettledBoardShowsEachTileInItsCell)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The sample lies off the centre, at a fifth of the cell's width and a quarter of its
            // height, where the tile is expected to show its plain colour.
            const Vec2 at = board->_gridRect.origin +
                            Vec2((column + 0.2f) * board->_tileSize, (row + 0.25f) * board->_tileSize);
            const Color3B expected = getSkinTileColor(skin, board->getTile(row, column)->getType());
            const Pixel p = frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
            SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
            // A difference of up to 4 in 255 is allowed for rounding in drawing.
            EXPECT_NEAR(p[0], expected.r, 4);
            EXPECT_NEAR(p[1], expected.g, 4);
            EXPECT_NEAR(p[2], expected.b, 4);
        }
    }
}

// The fill around the grid covers the whole screen but the grid's backing, and hides a tile
// that slides past the grid's edge.
TEST_F(BaseGameSceneTest, TheScreenFillCoversAllButTheGrid)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_NE(board->_screenFill, nullptr);
    EXPECT_EQ(board->_screenFill->getColor(), board->getColor());
    const Color3B fill(200, 40, 90);
    // A colour picked to stand out, so a sample tells the fill from the backing.
    board->_screenFill->setColor(fill);
    const Vec2 o = board->_gridOrigin;
    // The origin plus this width gives the upper right corner of the backing, which the last case
    // probes just inside.
    const float g = board->_gridRect.size.width;
    const float t = board->_tileSize;
    ArtifactTile* slid = board->getTile(0, 0);
    const Vec2 home = slid->getPosition();
    // Moves the tile one cell to the left of column 0. Its middle is then at about x 43, on the
    // screen but outside the grid, so the fill has to cover it; its own cell is left showing the
    // backing.
    slid->setPosition(home - Vec2(t, 0));
    const Frame frame = draw({scene});
    const Color3B backing = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
    const struct {
        const char* what;
        Vec2 at;
        Color3B colour;
    } cases[]{
        {"bottom left corner", Vec2(2, 2), fill},
        {"left of the grid", Vec2(o.x / 2, o.y + g / 2), fill},
        {"right of the grid", Vec2(747, o.y + g / 2), fill},
        {"above the grid", Vec2(375, 1331), fill},
        {"the slid tile past the edge", Vec2(home.x - 0.5f * t, home.y + 0.5f * t), fill},
        {"the cell the tile left", home + Vec2(0.5f * t, 0.5f * t), backing},
        {"backing at the lower left", o + Vec2(1.5f, 1.5f), backing},
        {"backing at the upper right", o + Vec2(g - 1.5f, g - 1.5f), backing},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(c.at.x), static_cast<int>(c.at.y)), c.colour))
            << c.what;
}

// The board has to count as busy while any one of these things is waiting, since each would still
// change the grid or the picture.
TEST_F(BaseGameSceneTest, EachWaitingThingKeepsTheBoardBusy)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_FALSE(board->isBusy());
    ArtifactTile* tile = board->getTile(0, 0);
    struct Case {
        const char* what;
        // undo must bring the board fully back to rest, because the cases run one after another on
        // the same board.
        std::function<void()> make, undo;
    };
    // The entries are only there to be counted: no frame is stepped between make and undo, so the
    // board does not act on them. A timer is busy after reset and done once elapsed equals
    // duration.
    const Case cases[] = {
        {"opening queue", [&] { board->_openingDropQueue.push_back(tile); },
            [&] { board->_openingDropQueue.clear(); }},
        {"pending tiles", [&] { board->_pendingTiles.push_back(tile); }, [&] { board->_pendingTiles.clear(); }},
        {"falls", [&] { board->_tileFalls.emplace_back(); }, [&] { board->_tileFalls.clear(); }},
        {"refill queue", [&] { board->_refillQueue.push_back(ClearTile{tile, 0, 0, 0}); },
            [&] { board->_refillQueue.clear(); }},
        {"clear delay", [&] { board->_clearDelayTimer.reset(); },
            [&] { board->_clearDelayTimer.elapsed = board->_clearDelayTimer.duration; }},
        {"refill timer", [&] { board->_refillTimer.reset(); },
            [&] { board->_refillTimer.elapsed = board->_refillTimer.duration; }},
        {"snap", [&] { board->_snapTimer.reset(); }, [&] { board->_snapTimer.elapsed = board->_snapTimer.duration; }},
        {"undo slide", [&] { board->_undoSlideTimer.reset(); },
            [&] { board->_undoSlideTimer.elapsed = board->_undoSlideTimer.duration; }},
        {"wipe not yet started", [&] { board->_screenWipe = new ScreenWipe(board, 100000); },
            [&] {
                // The test made this wipe and deletes it. The pointer is nulled too, because the
                // board would otherwise go on reading freed memory through it.
                delete board->_screenWipe;
                board->_screenWipe = nullptr;
            }},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_TRUE(board->isBusy()) << c.what;
        c.undo();
        EXPECT_FALSE(board->isBusy()) << c.what;
    }
}

TEST_F(BaseGameSceneTest, StrongerShakesWinAndTheSceneComesBackHome)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    // Only levels 1 and 2 exist; these values must start nothing.
    for (int level : {0, 3, -1}) {
        board->shakeScreen(level);
        EXPECT_EQ(board->_shakeLevel, 0) << level;
        EXPECT_TRUE(board->_shakeTimer.isDone()) << level;
    }

    board->shakeScreen(2);
    step(board, 5);
    // Kept to show that the weaker request neither replaces the running shake nor restarts its
    // clock.
    const float elapsed = board->_shakeTimer.elapsed;
    board->shakeScreen(1);
    EXPECT_EQ(board->_shakeLevel, 2);
    EXPECT_FLOAT_EQ(board->_shakeTimer.elapsed, elapsed);
    EXPECT_FLOAT_EQ(board->_shakeAmplitude, 0.0125f);
    // The shake moves the scene, the board's parent, and not the board itself.
    EXPECT_NE(scene->getPosition(), Vec2(0, 0));

    // 35 frames in all are about 0.55 s, longer than the shake's 0.35 s. The scene has to end at
    // its exact home and not at the last offset.
    step(board, 30);
    EXPECT_EQ(board->_shakeLevel, 0);
    EXPECT_EQ(scene->getPosition(), Vec2(0, 0));

    board->shakeScreen(1);
    step(board, 3);
    board->shakeScreen(2);
    EXPECT_EQ(board->_shakeLevel, 2);
    // A stronger request takes over at once and starts from zero with its own duration and
    // strength.
    EXPECT_FLOAT_EQ(board->_shakeTimer.elapsed, 0.0f);
    EXPECT_FLOAT_EQ(board->_shakeTimer.duration, 0.35f);
    EXPECT_FLOAT_EQ(board->_shakeAmplitude, 0.0125f);
    // 0.35 s is 22.4 frames, so the shake is over after the 23rd.
    step(board, 23);
    EXPECT_EQ(board->_shakeLevel, 0);
    EXPECT_EQ(scene->getPosition(), Vec2(0, 0));
}

TEST_F(BaseGameSceneTest, NamedAnimationsStartEndAndFinishAsTheirKindsSay)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    // Its reference count is checked after each animation: back at 1 means that the animation gave
    // up its hold on the node.
    Node* node = keptNode();
    std::vector<std::string> calls;
    // Makes a callback that appends its own label, so calls records which callbacks ran and in
    // which order.
    auto note = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };

    // animateInNode, no delay: the start runs inside the call; the first frame writes 0.75 s;
    // after 0.5 s it ends just short of s.
    node->setScale(9.0f);
    board->animateInNode(node, 0.0f, 2.0f, note("start"), note("end"), "in");
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(node->getScale(), 9.0f);
    step(board, 1);
    // 0.75 of the target scale 2 is 1.5.
    EXPECT_FLOAT_EQ(node->getScale(), 1.5f);
    // 1 + 30 frames are just short of the half second, so the end callback must not have run. The
    // next frame is the 32nd and completes it.
    step(board, 30);
    EXPECT_EQ(calls.size(), 1u);
    step(board, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_LT(node->getScale(), 2.0f);
    EXPECT_GT(node->getScale(), 1.99f);
    EXPECT_EQ(node->getReferenceCount(), 1u);

    // animateNode of no length: its end runs inside the call, before its start.
    calls.clear();
    board->animateNode(node, 0.0f, 0.0f, 0.75f, 1.5f, 0.85f, 1.0f, note("start"), note("end"), "zero");
    EXPECT_EQ(calls, (std::vector<std::string>{"end", "start"}));
    step(board, 1);
    // Even with no length, the last keyframe is still written, one frame later.
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getReferenceCount(), 1u);

    // Ends exactly on the last keyframe: d for animateNode, 0 for animateOutNode.
    board->animateNode(node, 0.25f, 0.0f, 0.75f, 1.15f, 0.9f, 1.25f, nullptr, nullptr, "four");
    // 0.25 s is 16 frames, so the last keyframe has to be reached exactly here.
    step(board, 16);
    EXPECT_FLOAT_EQ(node->getScale(), 1.25f);
    board->animateOutNode(node, 0.25f, 0.0f, 1.0f, nullptr, "out");
    // Half of the 16 frames. The node is still above the scale of 1 given to the call, then
    // shrinks to exactly 0 in the other half.
    step(board, 8);
    EXPECT_GT(node->getScale(), 1.0f);
    step(board, 8);
    EXPECT_FLOAT_EQ(node->getScale(), 0.0f);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

TEST_F(BaseGameSceneTest, FinishingByNameStopsInPlaceWithoutCallbacks)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    Node* waiting = keptNode();
    Node* running = keptNode();
    Node* other = keptNode();
    // 7 is none of the keyframes, so a node that still has it was not touched by its animation.
    for (Node* node : {waiting, running, other})
        node->setScale(7.0f);
    int callbacks = 0;
    auto count = [&callbacks] { ++callbacks; };
    // With its delay of 1 s this one has not started when it is finished, so neither callback may
    // run and the scale stays 7.
    board->animateNode(waiting, 0.5f, 1.0f, 1, 2, 3, 4, count, count, "stop");
    // Without a delay a start callback would run inside this call and raise the count, so none is
    // given.
    board->animateNode(running, 0.5f, 0.0f, 1, 2, 3, 4, nullptr, count, "stop");
    board->animateNode(other, 0.5f, 0.0f, 1, 2, 3, 4, nullptr, nullptr, "keep");
    step(board, 5);
    const float runningScale = running->getScale();
    // Ends both entries with this name, the waiting one and the running one. A name that no entry
    // has, as in the next line, changes nothing.
    board->finishAnimationsNamed("stop");
    board->finishAnimationsNamed("nobody");
    // 45 frames in all are more than the half second, so other has reached its last keyframe,
    // while running stands where it was stopped.
    step(board, 40);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FLOAT_EQ(waiting->getScale(), 7.0f);
    EXPECT_FLOAT_EQ(running->getScale(), runningScale);
    EXPECT_FLOAT_EQ(other->getScale(), 4.0f);
    for (Node* node : {waiting, running, other})
        EXPECT_EQ(node->getReferenceCount(), 1u);

    // The scene's end finishes what is still listed, giving back each node once.
    board->animateInNode(waiting, 1.0f, 1.0f, count, count, "late");
    board->animateOutNode(running, 0.5f, 0.0f, 1.0f, count, "");
    step(board, 3);
    // One reference is the test's and one belongs to the animation that is still running.
    EXPECT_EQ(running->getReferenceCount(), 2u);
    // Ends the old board with both animations still listed. The pool is cleared afterwards, so
    // that releases still pending there are done before the counts are read.
    makeBoard();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Ending the scene drops the animations silently, without their start or end callbacks.
    EXPECT_EQ(callbacks, 0);
    for (Node* node : {waiting, running, other}) {
        EXPECT_EQ(node->getReferenceCount(), 1u);
        node->release();
    }
}

TEST_F(BaseGameSceneTest, AWipeCountsOnlyTheTimeAfterItsDelay)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    Node* node = keptNode();
    // 0.1 s of delay ends 0.009375 s into frame 7; a quarter-second wipe then has that much behind it.
    board->animateWipe(node, 0.0f, 1.0f, 0.25f, 0.1f, nullptr, "wipe");
    // The delay runs out during frame 7, but the node still shows the wipe's start; the time left
    // over first shows on frame 8.
    step(board, 7);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.0f);
    step(board, 1);
    const float u = 0.009375f / 0.25f;
    // Progress is cut to whole thousandths: 0.009375 / 0.25 = 0.0375 becomes 0.037, and easing out
    // makes that 0.037 × 1.963, about 0.0726.
    const float t = std::floor(u * 1000.0f) / 1000.0f;
    EXPECT_NEAR(node->getScaleX(), -t * (t - 2), 1e-5f);
    // 28 frames are about 0.44 s, past the 0.35 s of delay and wipe together, so the node has been
    // given back.
    step(board, 20);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

// Callbacks that finish entries of the list they run from, or queue further calls, never make
// the walk skip an entry, step one twice or touch one already ended.
TEST_F(BaseGameSceneTest, CallbacksMayChangeTheListsTheyRunFrom)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    std::vector<Node*> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(keptNode());
    int ends = 0;
    // The first ends on its own frame and finishes itself and the second by name; a third entry
    // registered from that callback is stepped in the same walk.
    board->animateNode(nodes[0], 0.0625f, 0.0f, 1, 1, 1, 1, nullptr, [&] {
        ++ends;
        board->finishAnimationsNamed("a");
        board->finishAnimationsNamed("b");
        board->animateNode(nodes[2], 0.0625f, 0.0f, 2, 2, 2, 3, nullptr, [&] { ++ends; }, "c");
    }, "a");
    board->animateNode(nodes[1], 1.0f, 0.0f, 1, 1, 1, 5, nullptr, [&] { ++ends; }, "b");
    // Its start callback finishes itself: the entry ends after this step, without its end.
    board->animateNode(nodes[3], 1.0f, 0.0625f, 1, 1, 1, 1, [&] { board->finishAnimationsNamed("d"); },
        [&] { ++ends; }, "d");
    step(board, 4);
    // After 4 frames, or 0.0625 s, only the end of "a" has run: "b" and "d" were finished by name,
    // and "c" has just begun.
    EXPECT_EQ(ends, 1);
    // The scale has left 1, the value of a new node, which shows that "c" was already stepped in
    // the walk that registered it.
    EXPECT_NE(nodes[2]->getScale(), 1.0f);
    step(board, 4);
    // The second end is that of "c". "b" and "d" would have run for a second and must add nothing.
    EXPECT_EQ(ends, 2);
    EXPECT_FLOAT_EQ(nodes[2]->getScale(), 3.0f);
    for (Node* node : nodes) {
        EXPECT_EQ(node->getReferenceCount(), 1u);
        node->release();
    }

    std::vector<int> order;
    board->addTimedCall(0.03125f, [&] {
        order.push_back(1);
        board->addTimedCall(0.03125f, [&] { order.push_back(3); });
    });
    board->addTimedCall(0.03125f, [&] { order.push_back(2); });
    board->addFrameCall(1, [&] {
        order.push_back(10);
        board->addFrameCall(1, [&] { order.push_back(11); });
    });
    // Two frames make 0.03125 s, so 1 and 2 are due in the order they were added, after the frame
    // calls 10 and 11. Call 3 is queued only when 1 runs, so it has to wait for the next two
    // frames.
    step(board, 2);
    EXPECT_EQ(order, (std::vector<int>{10, 11, 1, 2}));
    step(board, 2);
    EXPECT_EQ(order, (std::vector<int>{10, 11, 1, 2, 3}));

    // A call of no length waits for the next frame step, and runs once.
    order.clear();
    board->addTimedCall(0.0f, [&] { order.push_back(0); });
    EXPECT_TRUE(order.empty());
    step(board, 1);
    EXPECT_EQ(order, std::vector<int>{0});
    step(board, 2);
    EXPECT_EQ(order, std::vector<int>{0});
}

TEST_F(BaseGameSceneTest, AnOpenPopUpFreezesTheBoardButNotTheShakeOrTheShade)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_NE(board->_popUpManager, nullptr);
    // The shade has to be up before the pop-up opens, as its fading is part of the check.
    ASSERT_TRUE(board->showGameOverOverlay());
    Node* node = keptNode();
    node->setScale(5.0f);
    board->animateNode(node, 0.5f, 0.0f, 1, 2, 3, 4, nullptr, nullptr, "frozen");
    int calls = 0;
    // Along with the node's animation and the tile's growth, this is work left half done on
    // purpose; none of it may move on while the pop-up is open.
    board->addTimedCall(0.03125f, [&] { ++calls; });
    ArtifactTile* tile = board->getTile(1, 1);
    tile->startGrow(0.125f);
    const float playTime = board->_playTime;

    board->_popUpManager->pushPopUp(PlainPopUp::make(), 0);
    EXPECT_TRUE(board->isBusy());
    // Started after the pop-up has opened, to show that a shake still runs and comes to rest.
    board->shakeScreen(2);
    for (int frame = 0; frame < 64; ++frame) {
        board->update(kFrameStep);
        const int o = board->_popUpManager->getBackdrop()->getOpacity();
        // The shade gives way as the pop-up's backdrop comes up, so the two do not darken the
        // board twice: a backdrop at 0 leaves the shade at 191, one at 255 takes it to 0.
        EXPECT_EQ(board->_gameOverShade->getOpacity(), static_cast<int>((1.0f - o / 255.0f) * 191.25f)) << frame;
    }
    EXPECT_FLOAT_EQ(board->_playTime, playTime);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(node->getScale(), 5.0f);
    // The growth was started but has not moved from its first value.
    EXPECT_FLOAT_EQ(tile->getSkin(0)->getScale(), 0.0f);
    EXPECT_EQ(board->_shakeLevel, 0);
    EXPECT_EQ(scene->getPosition(), Vec2(0, 0));

    board->_popUpManager->popAllPopUps();
    // The pop-up takes some frames to close and still counts as open until then. The limit of 120
    // frames keeps the loop finite.
    for (int frame = 0; frame < 120 && board->_popUpManager->hasPopUps(); ++frame)
        board->update(kFrameStep);
    ASSERT_FALSE(board->_popUpManager->hasPopUps());
    // Two frames are exactly the 0.03125 s of the timed call, so its time starts to count only
    // after the pop-up has gone.
    step(board, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(node->getScale(), 5.0f);
    EXPECT_EQ(board->_gameOverShade->getOpacity(), 191);
    // Makes the animation give back the node before the test drops its own reference.
    board->finishAnimationsNamed("frozen");
    node->release();
}

// The cell right of two squares on the bottom row of F2 is refilled 0.375 s after its clear,
// one cell per 0.075 s, drops in 0.1875 s and reports the fill 0.125 s after that.
TEST_F(BaseGameSceneTest, AnEmptiedCellRefillsDropsAndReportsTheFill)
{
    FileBoardScene* board = makeBoard("f2.tilvan");
    step(board, 80);
    ASSERT_EQ(board->getTile(0, 1)->getType(), TileType::square);
    ArtifactTile* old = board->getTile(0, 2);
    // These three lines set up by hand what a clear leaves behind: a vanishing tile, a queued cell
    // at row 0, column 2, and the delay before refilling.
    old->startClear(0.25f);
    board->_refillQueue.push_back(ClearTile{old, 0, 2, 0});
    board->_clearDelayTimer.restart(0.375f);
    const int snapshots = BaseGameScene::_snapshotIndex;

    int replacedAt = -1, landedAt = -1, completeAt = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        board->update(kFrameStep);
        ArtifactTile* now = board->getTile(0, 2);
        if (replacedAt < 0 && now != old)
            replacedAt = frame;
        if (replacedAt > 0 && landedAt < 0 && now->isLanded())
            landedAt = frame;
        if (completeAt < 0 && board->fillsComplete == 1)
            completeAt = frame;
    }
    // 0.375 s are 24 frames, and 0.075 s take 5 steps, being 4.8 frames long. With the first of
    // those steps in frame 24 itself, the cell is filled on frame 28.
    EXPECT_EQ(replacedAt, 28);
    // The refill comes after the tiles' own step: the new tile starts falling the frame after.
    EXPECT_EQ(landedAt, 40);
    // 0.125 s are 8 frames. The landing frame 40 is the first of them, so the eighth is 47.
    EXPECT_EQ(completeAt, 47);
    EXPECT_EQ(BaseGameScene::_snapshotIndex, snapshots + 1);
    EXPECT_FALSE(board->isBusy());
    EXPECT_NE(board->getTile(0, 2)->getType(), TileType::square);
}

// Refills never complete a run of three and weigh the types the row and column show least:
// two squares to the left forbid a square; above, 2, 3, 2 leave circles fewer places.
TEST_F(BaseGameSceneTest, RefillTypesAvoidRunsAndFavourTheRareOnes)
{
    FileBoardScene* board = makeBoard("f2.tilvan");
    step(board, 80);
    TileType rowType = TileType::none, columnType = TileType::none;
    // Asks which types would complete a run of three at row 0, column 2. The squares to its left
    // forbid a square along the row; the column has no such pair, so it answers none.
    board->chooseNewTileTypes(0, 2, 3, rowType, columnType);
    EXPECT_EQ(rowType, TileType::square);
    EXPECT_EQ(columnType, TileType::none);
    int counts[4] = {};
    for (int i = 0; i < 900; ++i) {
        // The tiles are only created and counted, not put in the grid, so each draw sees the same
        // neighbours.
        ArtifactTile* tile = board->createTileForCell(ClearTile{board->getTile(0, 2), 0, 2, 0});
        ++counts[static_cast<int>(tile->getType())];
    }
    EXPECT_EQ(counts[0], 0);
    // Pool: 4 triangles, 2 circles, 3 hexagons.
    EXPECT_NEAR(counts[1], 400, 60);
    // 900 draws from a pool of 9 give 100 for each entry. The margins are about four standard
    // deviations, so a chance failure is rare.
    EXPECT_NEAR(counts[2], 200, 50);
    EXPECT_NEAR(counts[3], 300, 55);
    // The created tiles have no parent, so clearing the pool frees them here.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// A tile falls two rows in 0.15 s, eased in, lands with a pop and, having no moves left,
// shows its blocked clear effect, which holds the refill back until it has finished.
TEST_F(BaseGameSceneTest, AFallingTileLandsAndSettlesItsBlockedCheck)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    // The top tile of column 1 falls past the two cleared cells below it, which take its place
    // at the top of the column.
    ArtifactTile* faller = board->getTile(3, 1);
    ArtifactTile* cleared = board->getTile(1, 1);
    ArtifactTile* alsoCleared = board->getTile(2, 1);
    // From here to the clear delay, the test builds by hand the state in the middle of a clear:
    // two vanishing tiles, a swapped column, two queued cells and one fall.
    cleared->startClear(0.25f);
    alsoCleared->startClear(0.25f);
    // -1 marks a tile with no moves left, which is what the blocked check looks for on landing.
    faller->setMoveNumber(-1, true, false);
    const Vec2 start = faller->getPosition();
    const float distance = 2 * board->_tileSize;
    // The grid already holds the final order while the tile is still drawn in its old place; the
    // fall then only moves its position.
    std::swap(board->_grid[1][1], board->_grid[3][1]);
    board->_refillQueue.push_back(ClearTile{alsoCleared, 2, 1, 1});
    board->_refillQueue.push_back(ClearTile{cleared, 3, 1, 1});
    board->_tileFalls.emplace_back(faller, 3, 1, 1, 1, true, start, distance, 0.15f);
    // The check is put off until the tile has landed, so that its effect does not show in the
    // middle of the fall.
    board->_deferredBlockedChecks.push_back(faller);
    board->_clearDelayTimer.restart(0.375f);

    step(board, 5);
    // Five frames are 0.078 s, or 0.52 of the fall. Squared for the easing, that is about 0.27 of
    // the distance.
    const float p = 5.0f / 64.0f / 0.15f;
    EXPECT_NEAR(faller->getPosition().y, start.y - p * p * distance, 0.01f);
    EXPECT_TRUE(board->_clearEffects.empty());
    // Ten frames are 0.156 s, just over the 0.15 s. The tile has to stop exactly two cells down
    // and not overshoot.
    step(board, 5);
    EXPECT_FLOAT_EQ(faller->getPosition().y, start.y - distance);
    EXPECT_TRUE(board->_tileFalls.empty());
    EXPECT_TRUE(board->_deferredBlockedChecks.empty());
    EXPECT_EQ(board->_clearEffects.size(), 1u);
    EXPECT_TRUE(cleared->isVacated());
    // The refill waits while the blocked effect runs, then fills the cell.
    EXPECT_TRUE(board->isBusy());
    int frames = 0;
    while (!board->_clearEffects.empty() && frames < 200) {
        // Checked in each frame while the effect runs: the cell must keep its cleared tile until
        // the effect list is empty.
        EXPECT_EQ(board->getTile(3, 1), cleared);
        board->update(kFrameStep);
        ++frames;
    }
    EXPECT_TRUE(board->_clearEffects.empty());
    step(board, 60);
    EXPECT_NE(board->getTile(3, 1), cleared);
    EXPECT_FALSE(board->isBusy());
}

// With no undo to offer, the undo button's attention rings finish their sweep and go; other
// rings keep looping.
TEST_F(BaseGameSceneTest, AHiddenUndoButtonEndsItsAttentionRings)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    // Makes a ring that the board owns as a child and also lists among its effects, under the name
    // by which the board tells rings apart.
    auto ring = [board](const char* name) {
        auto* effect = new AttentionLineEffect(8, 0, Vec2(300, 300), 40, 60, 2, 0.25f, Color4F(1, 1, 1, 1), 0);
        effect->setName(name);
        effect->autorelease();
        board->addChild(effect, 999999);
        board->_attentionEffects.push_back(effect);
        return effect;
    };
    ring("undoButtonEffect");
    AttentionLineEffect* other = ring("other");
    // Eight frames leave the rings in the middle of a sweep, so the named one has something left
    // to finish.
    step(board, 8);
    board->updateUndoButton();
    EXPECT_FALSE(board->_undoButton->isVisible());
    step(board, 64);
    // Asserted, because front() below is undefined on an empty list.
    ASSERT_EQ(board->_attentionEffects.size(), 1u);
    EXPECT_EQ(board->_attentionEffects.front(), other);
}

// No frames are stepped, as the position follows from the record and the grid's rect alone. A run
// with an even number of tiles has no middle tile, so its pop sits on the seam: for four tiles, 2
// tiles from the start.
TEST_F(BaseGameSceneTest, MiddlePopSitsOnTheRunsMiddle)
{
    FileBoardScene* board = makeBoard();
    const float t = board->_tileSize;
    const Vec2 o = board->_gridRect.origin;
    struct Case {
        const char* what;
        MiddlePopRecord record;
        Vec2 expected;
    };
    // A run of four along row 1 from column 0: middle tile 2 (column 1), seam with tile 3.
    // A run of three up column 2 from row 0: middle tile 2 (row 1), its centre.
    const Case cases[] = {
        {"row of four", {true, 1, 1, true, TileType::circle}, o + Vec2(2 * t, 1.5f * t)},
        {"column of three", {false, 1, 2, false, TileType::circle}, o + Vec2(2.5f * t, 1.5f * t)},
        {"column of four", {false, 1, 2, true, TileType::circle}, o + Vec2(2.5f * t, 2 * t)},
    };
    for (const Case& c : cases) {
        const Vec2 at = board->middlePopPosition(c.record);
        EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.what;
    }
}

TEST_F(BaseGameSceneTest, GameOverOverlayShowsOnceDimsTheGridAndHandsOverTheController)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    const Vec2 probe = board->_gridRect.origin + Vec2(0.2f * board->_tileSize, 0.25f * board->_tileSize);
    const Pixel before = draw({scene}).fromBottom(static_cast<int>(probe.x), static_cast<int>(probe.y));

    EXPECT_TRUE(board->showGameOverOverlay());
    RectangleSprite* shade = board->_gameOverShade;
    // A second call while the shade is up reports false and keeps the same shade.
    EXPECT_FALSE(board->showGameOverOverlay());
    EXPECT_EQ(board->_gameOverShade, shade);
    int shades = 0;
    // Counts the children at the shade's z-order, so a second shade that the pointer does not show
    // would be noticed.
    for (Node* child : board->getChildren())
        if (child->getZOrder() == 1500)
            ++shades;
    EXPECT_EQ(shades, 1);

    const Pixel after = draw({scene}).fromBottom(static_cast<int>(probe.x), static_cast<int>(probe.y));
    // An opacity of 191 out of 255 lets 64/255 of the picture through, about a quarter of its
    // brightness.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(after[channel], before[channel] * 64 / 255, 3) << channel;

    // Hiding clears the pointer as well, and that is what lets the overlay be shown again.
    board->hideGameOverOverlay();
    EXPECT_EQ(board->_gameOverShade, nullptr);
    EXPECT_TRUE(board->showGameOverOverlay());
}

TEST_F(BaseGameSceneTest, SaveSlotEventsStopSavingAndWritingFiles)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    // With the slot in place, a save leaves nothing pending.
    board->saveGameState();
    EXPECT_FALSE(board->_savePending);

    EventCustom switched("onSwitchSaveSlot");
    // The board listens for this event by itself; the test does not call it directly.
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&switched);
    board->saveGameState();
    EXPECT_TRUE(board->_savePending);
    // A few more frames must not carry out the held-back save either.
    step(board, 4);
    EXPECT_TRUE(board->_savePending);

    EventCustom deleted("onDeleteSaveSlot");
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&deleted);
    EXPECT_FALSE(board->_saveSlotExists);
}

// Leaving writes the slot file, unless the slot was deleted meanwhile: then the state is
// still gathered but no file is written.
TEST_F(BaseGameSceneTest, LeavingSavesUnlessTheSlotWasDeleted)
{
    std::filesystem::create_directories(dir / "data");
    FileUtils::getInstance()->setWritablePath(dir / "data/");
    for (bool deleted : {false, true}) {
        // Each pass starts with newly loaded data, so the deletion in the second pass is not mixed
        // up with the first.
        GameDataManager::destroyInstance();
        GameDataManager* data = GameDataManager::getInstance();
        data->loadSlotSave();
        const std::string slotFile = dir / ("data/" + data->getCurrentSlotFileName());
        // Removed first, so that a file found at the end can only have been written since.
        std::filesystem::remove(slotFile);
        FileBoardScene* board = makeBoard();
        step(board, 80);
        if (deleted) {
            EventCustom event("onDeleteSaveSlot");
            Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        }
        board->onExit();
        // False in both passes, since the state is gathered either way; only the file differs.
        EXPECT_FALSE(board->_savePending) << deleted;
        EXPECT_EQ(std::filesystem::exists(slotFile), !deleted) << deleted;
    }
    // TearDown of this fixture leaves the game data alone, so it is dropped here and does not
    // carry over into a later test.
    GameDataManager::destroyInstance();
}

TEST_F(BaseGameSceneTest, AClearedFlagCarriesTheHistoryIntoExactlyOneNewScene)
{
    FileBoardScene* board = makeBoard();
    step(board, 80);
    ASSERT_EQ(BaseGameScene::_snapshotIndex, 1);
    // With the flag at false, the next scene keeps the history instead of starting an empty one.
    BaseGameScene::_clearSnapshots = false;
    board = makeBoard();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 1);
    EXPECT_EQ(BaseGameScene::_gridSnapshots.size(), 1u);
    // The new scene sets the flag back to true, so the history is handed on once and the board
    // after it starts empty.
    EXPECT_TRUE(BaseGameScene::_clearSnapshots);
    board = makeBoard();
    EXPECT_EQ(BaseGameScene::_snapshotIndex, 0);
    EXPECT_TRUE(BaseGameScene::_gridSnapshots.empty());
}

}  // namespace
}  // namespace engine::test
