// A tutorial scene on the built art, with a save slot of its own, a fixed seed and the routes
// it leaves by substituted, plus a view of its inner state.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/BoardFileReader.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/SceneRoutes.h"
#include "tests/game/board/BoardSceneTest.h"

namespace engine::test {

// The tutorial with its protected state in reach.
class TutorialProbe : public TutorialSceneP {
public:
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_dragDelta;
    using BaseGameScene::_grid;
    using BaseGameScene::_gridBorder;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_matchCounters;
    using BaseGameScene::_moveCount;
    using BaseGameScene::_newTileSpecialType;
    using BaseGameScene::_openingDropQueue;
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_prompt;
    using BaseGameScene::_promptAge;
    using BaseGameScene::_promptColour;
    using BaseGameScene::_promptHeightFactor;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_startingMoveNumber;
    using BaseGameScene::_tileRewrites;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoRecords;
    using BaseGameScene::_undoSlides;
    using BaseGameScene::_undoSuppressed;
    using BaseGameScene::_effectNodes;
    using TutorialSceneP::accentColourA;
    using TutorialSceneP::accentTileTypeA;
    using TutorialSceneP::backdropTileType;
    using TutorialSceneP::boardReady;
    using TutorialSceneP::clearCounter;
    using TutorialSceneP::enjoyShown;
    using TutorialSceneP::finaleStarted;
    using TutorialSceneP::lastBegunStep;
    using TutorialSceneP::logoAnimation;
    using TutorialSceneP::logoSprite;
    using TutorialSceneP::praiseFadeTimer;
    using TutorialSceneP::progressBarDrawNode;
    using TutorialSceneP::promptCounter;
    using TutorialSceneP::setAccentPrompt;
    using TutorialSceneP::shownPrompts;
    using TutorialSceneP::snakeMayLeave;
    using TutorialSceneP::stepGoalReached;
    using TutorialSceneP::stepIndex;
    using TutorialSceneP::stepRequest;
    using TutorialSceneP::tutorialCompletedBefore;
    using TutorialSceneP::wipeDone;
    using TutorialSceneP::growBoard;
    using TutorialSceneP::isBoardEmpty;
    using BaseGameScene::_gameOverShade;
    using BaseGameScene::_gameOverCheckRequested;
    using BaseGameScene::_gridOrigin;
    using BaseGameScene::_movingLineLayer;
    using BaseGameScene::_selectedTile;
    using BaseGameScene::_topBandHeight;
    using BaseGameScene::_unit;
    using TutorialSceneP::arrowBasePosition;
    using TutorialSceneP::bandY;
    using TutorialSceneP::controllerPromptA;
    using TutorialSceneP::controllerPromptB;
    using TutorialSceneP::controllerHints;
    using TutorialSceneP::hintArrowRow;
    using TutorialSceneP::introArtOffset;
    using TutorialSceneP::introBackdrop;
    using TutorialSceneP::introBusy;
    using TutorialSceneP::introCentre;
    using TutorialSceneP::introDim;
    using TutorialSceneP::introShadow;
    using TutorialSceneP::introSnake;
    using TutorialSceneP::introSnakeRotation;
    using TutorialSceneP::introSnakeScale;
    using TutorialSceneP::introState;
    using TutorialSceneP::introTouch;
    using TutorialSceneP::introTurnOffset;
    using TutorialSceneP::logoDotSprite;
    using TutorialSceneP::tapLabel;
    using TutorialSceneP::showWelcomeText;
    using TutorialSceneP::welcomeText;

    // A sound the scene played, with the frames the intro snake and the logo showed then.
    struct HeardSound {
        // The id as the scene passed it in; entries follow one another in the order of the calls.
        int id;
        // Plain pointers that hold no reference, good for comparing with a frame still alive. Null
        // when the sprite had not been made at that moment.
        SpriteFrame* snakeFrame;
        SpriteFrame* logoFrame;
    };
    std::vector<HeardSound> heard;

protected:
    void playBoardSound(int id) override
    {
        // The frames are read while the sound is being asked for, so they show the animation at
        // that instant. The base version is not called, so it gets none of these sounds.
        heard.push_back({id, introSnake != nullptr ? introSnake->getSpriteFrame() : nullptr,
            logoSprite != nullptr ? logoSprite->getSpriteFrame() : nullptr});
    }
};

// Blank files of those names stand in front of the built resources while it lives, so the art
// they name cannot be read.
class BlankResources {
public:
    // Names may carry subfolders, such as a/b.png, because each file's parent folder is made
    // before the file.
    BlankResources(const std::filesystem::path& folder, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            const std::filesystem::path file = folder / name;
            std::filesystem::create_directories(file.parent_path());
            // Opening the stream creates the file or cuts an old one to nothing, and the temporary
            // closes at the end of the statement, leaving zero bytes on disk.
            std::ofstream(file) << "";
        }
        FileUtils* files = FileUtils::getInstance();
        // Kept before any change, so that the destructor can put back exactly the list it found.
        paths = files->getSearchPaths();
        std::vector<std::string> shadowed = paths;
        // First place matters: the folders are searched in order, and the blank file has to be met
        // before the built one of the same name.
        shadowed.insert(shadowed.begin(), folder.string() + "/");
        files->setSearchPaths(shadowed);
        // Without this a name looked up earlier would still lead to the real file from the cache.
        files->purgeCachedEntries();
    }

    // Puts the search order back and purges again, or names found in the blank folder would stay
    // cached. The blank files remain on disk.
    ~BlankResources()
    {
        FileUtils::getInstance()->setSearchPaths(paths);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    // A copy would set the search paths back a second time, at the end of its own life.
    BlankResources(const BlankResources&) = delete;
    BlankResources& operator=(const BlankResources&) = delete;

private:
    std::vector<std::string> paths;
};

// Swaps process-wide state (launch options, scene routes, texts) for the length of one test and
// puts it back afterwards. Tests get their scene from make or makeEntering and move time on by
// frames only.
class TutorialTest : public BoardSceneTest {
protected:
    // A power of two, so adding it up brings no rounding: 32 frames are exactly 0.5 s and 64
    // exactly 1 s, which lets tests count frames.
    static constexpr float kDt = 1.0f / 64.0f;

    void SetUp() override
    {
        BoardSceneTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be asked about again
        // here.
        if (IsSkipped())
            return;
        savedOptions = LaunchOptions::current();
        LaunchOptions seeded = savedOptions;
        seeded.hasSeed = true;
        // With a fixed seed the random boards and locks repeat from run to run; tests that look
        // for a certain slide on a dealt board depend on it.
        seeded.seed = 35;
        LaunchOptions::setCurrent(seeded);
        SceneRoutes::Table table;
        // Each substituted route notes its call and hands back no scene, so a test can see where
        // the tutorial wanted to go. The lambdas hold this, so the substitution must end before
        // the fixture does.
        table.classicGame = [this](GameMode mode, const nlohmann::json& settings) {
            classicCalls.push_back({static_cast<int>(mode), settings});
            return static_cast<Scene*>(nullptr);
        };
        table.menu = [this](bool, bool) {
            ++menuCalls;
            return static_cast<Scene*>(nullptr);
        };
        table.tutorial = [this](int step, bool) {
            tutorialCalls.push_back(step);
            return static_cast<Scene*>(nullptr);
        };
        routes = std::make_unique<SceneRoutes::Substitution>(std::move(table));
    }

    void TearDown() override
    {
        // Done before the skip check because resetting an empty pointer does nothing, so it also
        // suits a test whose SetUp stopped early.
        routes.reset();
        if (!IsSkipped()) {
            LaunchOptions::setCurrent(savedOptions);
            // useTexts may have replaced the shared language table; the English one is read again
            // so that the next test does not meet these texts.
            LocManager::getInstance()->loadLanguageTable(IOSUtilities::getLocalizationPath("en"), "en");
        }
        BoardSceneTest::TearDown();
    }

    // A tutorial made at the step and entered, its entrance over; the scene is the fixture's.
    TutorialProbe* make(int step)
    {
        TutorialProbe* tutorial = makeEntering(step);
        // No transition runs here, so the end of the entrance is reported by hand.
        tutorial->onTransitionInFinished();
        return tutorial;
    }

    // The same with the entrance still running.
    TutorialProbe* makeEntering(int step)
    {
        // A second call in one test drops the earlier scene and its tutorial, so a probe from an
        // earlier call must not be used afterwards.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        // The scene comes autoreleased; without this reference the first drain of the pool, as the
        // frame helpers of some tests do, would destroy it. The release above is its counterpart.
        scene->retain();
        auto* tutorial = new TutorialProbe();
        // An EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(tutorial->init(step, false));
        tutorial->autorelease();
        scene->addChild(tutorial);
        // The scene is not run by the director, so nothing else would enter the tutorial, and an
        // unentered node gets no updates.
        tutorial->onEnter();
        return tutorial;
    }

    // Frames (with the scheduler's actions, which animate the mascot) until the condition
    // holds; false when it never did.
    template <typename Condition>
    static bool runUntil(TutorialProbe* tutorial, Condition condition, int limit = 2000)
    {
        // The condition is asked before each frame, so one that already holds costs no time. The
        // default limit of 2000 frames is 31.25 s of game time.
        for (int frame = 0; frame < limit; ++frame) {
            if (condition())
                return true;
            frameWithActions(tutorial);
        }
        return condition();
    }

    // One frame of the scheduler: the entered scene's own update and the actions that
    // animate the mascot and the logo.
    static void frameWithActions(TutorialProbe* tutorial)
    {
        // A failure here leaves only this function; a caller's loop goes on to its own limit.
        ASSERT_TRUE(tutorial->isRunning());
        Director::getInstance()->getScheduler()->update(kDt);
    }

    static void frames(TutorialProbe* tutorial, int count)
    {
        for (int i = 0; i < count; ++i)
            frameWithActions(tutorial);
    }

    // The English table with this test's texts in place of its own.
    void useTexts(const nlohmann::json& changes)
    {
        // With exceptions turned off a missing or broken table gives a discarded value instead of
        // throwing; the next lines then start from an empty object.
        nlohmann::json table = nlohmann::json::parse(
            FileUtils::getInstance()->getStringFromFile(IOSUtilities::getLocalizationPath("en")), nullptr, false);
        if (!table.is_object())
            table = nlohmann::json::object();
        // Replaces the given keys and adds new ones; the other texts stay as they were.
        table.update(changes);
        const std::string file = dir / "texts.json";
        // The temporary stream closes at the end of the statement, so the whole file is written
        // before it is loaded.
        std::ofstream(file) << table.dump();
        LocManager::getInstance()->loadLanguageTable(file, "en");
    }

    // Indexed as [row][column], with row 0 at the bottom. An empty cell still has a tile object,
    // whose type reads 5.
    static std::vector<std::vector<int>> types(TutorialProbe* tutorial)
    {
        std::vector<std::vector<int>> rows;
        for (int row = 0; row < 4; ++row) {
            std::vector<int>& line = rows.emplace_back();
            for (int column = 0; column < 4; ++column)
                line.push_back(static_cast<int>(tutorial->getTile(row, column)->getTypeOnSide(0)));
        }
        return rows;
    }

    static int countTiles(TutorialProbe* tutorial)
    {
        int count = 0;
        for (const auto& row : types(tutorial))
            for (int type : row)
                count += type != 5 ? 1 : 0;
        return count;
    }

    // A finger pressed on the cell's tile, dragged by the given numbers of cells (right, up)
    // and lifted.
    static void dragFromCell(TutorialProbe* tutorial, int row, int column, Vec2 cells)
    {
        // Calls the scene's touch handlers directly, without the event dispatcher, so it works
        // whether or not the dispatcher is enabled.
        ArtifactTile* tile = tutorial->getTile(row, column);
        // The centre of the cell: with tiles 100 wide, row 1 and column 2 give (250, 150) from the
        // board's lower left corner.
        const Vec2 start = tutorial->_gridRect.origin +
                           Vec2((column + 0.5f) * tutorial->_tileSize, (row + 0.5f) * tutorial->_tileSize);
        Touch touch;
        auto put = [&touch](const Vec2& at) {
            // A touch keeps screen coordinates, whose y runs downwards, while the board's y runs
            // upwards.
            const Vec2 view = Director::getInstance()->convertToUI(at);
            touch.setTouchInfo(1, view.x, view.y);
        };
        put(start);
        tutorial->tileTouchBegan(tile, &touch);
        put(start + cells * tutorial->_tileSize);
        tutorial->tileTouchMoved(tile, &touch);
        tutorial->tileTouchEnded(tile, &touch);
    }

    // Slides the row by whole cells with a touch dragged from one of its cells.
    void slideRow(TutorialProbe* tutorial, int row, int column, float tiles)
    {
        // A positive number drags to the right and a negative one to the left.
        dragFromCell(tutorial, row, column, Vec2(tiles, 0));
    }

    LaunchOptions savedOptions;
    // Holds the substituted routes in force for as long as it is set.
    std::unique_ptr<SceneRoutes::Substitution> routes;
    struct ClassicCall {
        int mode;
        nlohmann::json settings;
    };
    std::vector<ClassicCall> classicCalls;
    std::vector<int> tutorialCalls;
    int menuCalls = 0;
};

} // namespace engine::test
