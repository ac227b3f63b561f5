// An install that lost pictures: a returning player's start still reaches the menu and a
// classic board starts, each drawn for a few frames, and every lost picture the game asks for
// is said once. The pictures go through the file lookup the game uses, a tree of links to the
// built resources with the lost ones taken out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/scene/TransitionScene.h"
#include "game/app/GameCenterConfiguration.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/SQLiteGameCenter.h"
#include "game/data/Rank.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/scenes/MenuScene.h"
#include "tests/game/scenes/StartUpRoadFixture.h"
#include "tests/support/DamagedInstall.h"

namespace tilvan::test {
namespace {

constexpr int kShownFrames = 3;

// Every picture of the built resources, relative to its folder, in a fixed order.
std::vector<std::string> builtPictures()
{
    const std::filesystem::path resources = TILVAN_RESOURCES_DIR;
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            pictures.push_back(std::filesystem::relative(entry.path(), resources).generic_string());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

class MissingPicturesTest : public StartUpRoadFixtureOn<180, 320> {
protected:
    void SetUp() override
    {
        StartUpRoadFixtureOn::SetUp();
        if (IsSkipped())
            return;
        substitution.reset();
        // Every road deals the same board, so asks for the same pictures.
        LaunchOptions seeded = LaunchOptions::current();
        seeded.hasSeed = true;
        seeded.seed = 7;
        LaunchOptions::setCurrent(seeded);
        Decoder::Log missingFilm;
        missingFilm.opens = false;
        useDecoder(missingFilm);
        previousGameCenter = LeaderboardManager::setInstance(nullptr);
    }

    void TearDown() override
    {
        StartUpRoadFixtureOn::TearDown();
        if (IsSkipped())
            return;
        LeaderboardManager::setInstance(previousGameCenter);
        gameCenter.reset();
    }

    // The Game Center of a new start of the game: its access point is built anew and asks for
    // its pictures, whatever an earlier road (or test) built. The game's own lives as long as
    // the process and asks once.
    void startGameCenter()
    {
        LeaderboardManager::setInstance(nullptr);
        gameCenter = std::make_unique<LeaderboardManager>(std::make_shared<SQLiteGameCenter>(
            temp / "gamecenter.sqlite", GameCenterConfiguration::loadResource()));
        LeaderboardManager::setInstance(gameCenter.get());
    }

    void enter(engine::Scene* next)
    {
        ASSERT_NE(next, nullptr);
        if (director->getRunningScene() == nullptr)
            director->runWithScene(next);
        else
            director->replaceScene(next);
        frame();
    }

    bool onMenu() const
    {
        return running<MenuScene>() != nullptr &&
               dynamic_cast<engine::TransitionScene*>(director->getRunningScene()) == nullptr;
    }

    // The road from the intro scene to the menu, the menu for a few frames, then a classic board
    // for a few; the scenes are let go at the end. `launch` is the road of a start of the game,
    // film and logos included; otherwise the one a slot switch takes.
    void startMenuThenBoard(bool launch)
    {
        startGameCenter();
        returningPlayer();
        IntroScene::_videoPlayed = !launch;
        enter(IntroScene::createScene(launch, false));
        for (int count = 0; !onMenu() && count < 6 * 60; ++count)
            frame();
        ASSERT_TRUE(onMenu());
        frames(kShownFrames);
        enter(SceneRoutes::classicGame(GameMode::classic, makeRankGameSettings(static_cast<Rank>(1), true)));
        ASSERT_NE(running<ClassicGameScene>(), nullptr);
        frames(kShownFrames);
        enter(engine::Scene::create());
        director->getTextureCache()->waitForAsyncLoads();
        frame();
    }

    // The pictures said to be missing, each as often as it was said; a line of another kind
    // about a picture fails the test.
    std::multiset<std::string> reportedMissing() const
    {
        const std::string head = "TextureCache: picture \"";
        std::multiset<std::string> pictures;
        for (const std::string& line : startUpLog()) {
            if (line.compare(0, head.size(), head) != 0)
                continue;
            const std::size_t end = line.find('"', head.size());
            EXPECT_NE(line.find("\" not found; nothing is drawn for it"), std::string::npos) << line;
            pictures.insert(line.substr(head.size(), end - head.size()));
        }
        return pictures;
    }

    // What the caches hold of a picture, so that the next scenes ask the file lookup for it:
    // its texture, and the frames of the sheet it is the picture of.
    void forget(const DamagedInstall& install, const std::string& picture) const
    {
        const std::string sheet = picture.substr(0, picture.size() - 4) + ".plist";
        if (std::filesystem::exists(std::filesystem::path(TILVAN_RESOURCES_DIR) / sheet))
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        director->getTextureCache()->removeTextureForKey(install.pathOf(picture));
    }

    LeaderboardManager* previousGameCenter = nullptr;
    std::unique_ptr<LeaderboardManager> gameCenter;
};

// The one white pixel every plain rectangle is drawn from, and with it every picture at once,
// on the whole launch road.
TEST_F(MissingPicturesTest, WithoutAnyPictureTheLaunchRoadReachesTheMenuAndABoardStarts)
{
    const std::vector<std::string> all = builtPictures();
    ASSERT_FALSE(all.empty());
    for (const std::set<std::string>& lost : {std::set<std::string>{"textures/1x1.png"},
                                              std::set<std::string>(all.begin(), all.end())}) {
        SCOPED_TRACE(std::to_string(lost.size()) + " lost");
        const DamagedInstall install(lost);
        startUpLog().clear();
        ASSERT_NO_FATAL_FAILURE(startMenuThenBoard(true));
        const std::multiset<std::string> reported = reportedMissing();
        EXPECT_EQ(reported.count("textures/1x1.png"), 1u);
        for (const std::string& picture : reported) {
            EXPECT_EQ(reported.count(picture), 1u) << picture;
            EXPECT_EQ(lost.count(picture), 1u) << picture << " is there";
        }
        restart();
    }
}

// Each picture the menu and a board ask for lost alone, on the road a slot switch takes (the
// launch road adds the film, the logos and the splash's pictures, lost together above). Which
// pictures those are, the road itself says with every picture lost. The rest of the tree stays,
// and so do the pictures the caches already hold from it.
TEST_F(MissingPicturesTest, EachPictureTheMenuAndABoardAskForLostInTurn)
{
    const std::vector<std::string> all = builtPictures();
    DamagedInstall install({});
    for (const std::string& picture : all)
        install.hide(picture);
    ASSERT_NO_FATAL_FAILURE(startMenuThenBoard(false));
    const std::multiset<std::string> asked = reportedMissing();
    ASSERT_EQ(asked.count("textures/1x1.png"), 1u);
    for (const std::string& picture : all)
        install.restore(picture);
    restart();

    ASSERT_NO_FATAL_FAILURE(startMenuThenBoard(false));
    for (const std::string& picture : std::set<std::string>(asked.begin(), asked.end())) {
        SCOPED_TRACE(picture);
        forget(install, picture);
        install.hide(picture);
        startUpLog().clear();
        ASSERT_NO_FATAL_FAILURE(startMenuThenBoard(false));
        install.restore(picture);
        forget(install, picture);
        EXPECT_EQ(reportedMissing(), std::multiset<std::string>{picture});
    }
}

} // namespace
} // namespace tilvan::test
