/*
 * These tests run the puzzle downloads against a local HTTP server that the whole suite shares. A
 * test points a URL setting at one of the server's paths, starts a puzzle scene, then steps frames
 * and downloader events together until the awaited state is reached. What was asked for is read
 * back from the server's own log, cut at the length it had when the test was set up. The setting
 * has to be written before the scene or the download starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Downloader.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/modes/venture/PuzzleGameScene.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"
#include "tests/engine/platform/TestHttpServer.h"
#include "tests/game/modes/venture/PuzzleSceneFixture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {
namespace {

constexpr const char* kDownloadedBoard = "5,5,5,5\n5,5,5,5\n5,5,5,5\n2,2,5,2\nm3,1\nm2,2\n";

// Writes two lowercase digits per byte, high half first, so that a board with commas and line
// breaks can stand inside a URL path: "5," becomes "352c". The unsigned loop variable keeps bytes
// above 127 from giving a negative index.
std::string puzzleHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class PuzzleDownloadsTest : public PuzzleSceneTest {
protected:
    static void SetUpTestSuite()
    {
        PuzzleSceneTest::SetUpTestSuite();
        server = new TestHttpServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        PuzzleSceneTest::SetUp();
        // A skip raised in the base set-up ends that function alone, so this one has to return by
        // itself before it touches the server.
        if (IsSkipped())
            return;
        ASSERT_NE(server->port(), 0) << "the test server did not start";
        // The server outlives the single test, so its log still holds earlier requests; this
        // length is where the present test's part begins.
        requestsBefore = server->get("/log").size();
    }

    // Whole director frames with the downloads' main-thread side, until `done`.
    bool pumpUntil(const std::function<bool()>& done)
    {
        // The completions are handed over before the turn, so a scene change they ask for can take
        // place within the same step.
        return tilvan::test::stepUntil(done, [this] {
            network::Downloader::dispatchPendingEvents();
            turn();
        });
    }

    // The paths asked of the server since the test began.
    std::vector<std::string> requestedPaths() const
    {
        std::istringstream log(server->get("/log").substr(requestsBefore));
        std::vector<std::string> paths;
        // Reading the log is a request too, so lines that begin with "/log" are left out. Of the
        // others the text up to the first blank is kept.
        for (std::string line; std::getline(log, line);)
            if (line.rfind("/log", 0) != 0)
                paths.push_back(line.substr(0, line.find(' ')));
        return paths;
    }

    static TestHttpServer* server;
    std::size_t requestsBefore = 0;
};

TestHttpServer* PuzzleDownloadsTest::server = nullptr;

TEST_F(PuzzleDownloadsTest, DownloadAllFetchesEveryPuzzleOnceRefusesASecondPressAndReopensOnThePacks)
{
    SettingsStore::getInstance().setString("puzzleServerUrl", server->url("/puzzles/pz-0-4.tilvan"));
    PuzzleGameScene* puzzle = start(0, 2);
    settle(puzzle);
    puzzle->downloadPuzzleReleased();
    EXPECT_TRUE(puzzle->isDownloading());
    EXPECT_TRUE(GameDataManager::getInstance()->isDownloadingPuzzles());
    // The second press comes while the first download runs. Had it started another, the log would
    // show more than eighteen requests.
    puzzle->downloadPuzzleReleased();
    ASSERT_TRUE(pumpUntil([&] { return running() != puzzle; }));
    EXPECT_FALSE(GameDataManager::getInstance()->isDownloadingPuzzles());
    EXPECT_EQ(GameDataManager::downloadedPuzzles, 18);

    std::vector<std::string> paths = requestedPaths();
    ASSERT_EQ(paths.size(), 18u);
    const std::set<std::string> names(paths.begin(), paths.end());
    // Eighteen requests with eighteen different names mean that no puzzle was asked for twice: two
    // packs of nine, from pz-0-0 to pz-1-8.
    EXPECT_EQ(names.size(), 18u);
    const std::string prefix = "/puzzles/pz-0-4.tilvan/tilvan/puzzles/";
    EXPECT_TRUE(names.count(prefix + "pz-0-0.tilvan"));
    EXPECT_TRUE(names.count(prefix + "pz-1-8.tilvan"));

    PuzzleGameScene* packs = running();
    ASSERT_NE(packs, nullptr);
    EXPECT_TRUE(packs->isPuzzleLoaded());
    const std::vector<PopUp*>& stack = packs->getPopUpManager()->getPopUps();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(dynamic_cast<PuzzleMenuPopUp*>(stack[0]), nullptr);
    EXPECT_NE(dynamic_cast<VenturePackSelectPopUp*>(stack[1]), nullptr);
    // Ten more frames show that the reopened scene stays and is not replaced a second time.
    frames(10);
    EXPECT_EQ(running(), packs);
}

// Completions that arrive after their scene has gone leave it alone (the sanitizer watches);
// the end of the download still reopens the puzzle mode.
TEST_F(PuzzleDownloadsTest, DownloadsFinishingAfterTheSceneHasGoneNeverReachIt)
{
    SettingsStore::getInstance().setString("puzzleServerUrl", server->url("/hold/gone"));
    SettingsStore::getInstance().setString("puzzleTestHost", server->url("/hold/gone"));
    PuzzleGameScene* puzzle = start(0, 0);
    settle(puzzle);
    puzzle->downloadPuzzleReleased();
    puzzle->doDownloadTestFile();
    // The second scene takes the first one's place while its downloads are still open, so their
    // completions find no scene of their own.
    PuzzleGameScene* next = start(0, 1);
    frames(5);
    ASSERT_NE(next, puzzle);
    // Nineteen answers are let go: the eighteen puzzles and the one test file.
    server->get("/release/gone?n=19");
    ASSERT_TRUE(pumpUntil([&] { return running() != next; }));
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir / "data/puzzleTest.tilvan"); }));
    EXPECT_TRUE(running()->isPuzzleLoaded());
}

TEST_F(PuzzleDownloadsTest, TheTestPuzzleIsFetchedAndPlayedOnlyWhenItArrivesWhole)
{
    SettingsStore::getInstance().setString("puzzleTestShareId", "abcdefghij12345");
    const struct {
        const char* name;
        std::string host;
        const char* played;
    } cases[] = {
        {"arrived", server->url("/body/" + puzzleHex(kDownloadedBoard)), "data/puzzleTest.tilvan"},
        {"not found", server->url("/status/404"), "puzzle/pz-0-0.tilvan"},
        {"oversized", server->url("/body/" + puzzleHex(std::string(kDownloadedBoard) + std::string(4100, ','))),
            "puzzle/pz-0-0.tilvan"},
        {"out of format", server->url("/body/" + puzzleHex("2:?,2,5,2\n")), "puzzle/pz-0-0.tilvan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by the case before would be played when this fetch fails, and hide the fall
        // back to the resource.
        std::filesystem::remove(dir / "data/puzzleTest.tilvan");
        SettingsStore::getInstance().setString("puzzleTestHost", c.host);
        // Pack 3 is set beforehand so that the 0 expected below can only come from the start
        // itself.
        slot()["lastPuzzlePack"] = 3;
        PuzzleGameScene* puzzle = start(0, 0, false, true, true, false);
        ASSERT_NE(puzzle, nullptr);
        EXPECT_EQ(slot()["lastPuzzlePack"], 0);
        EXPECT_TRUE(puzzle->isDownloading());
        frames(5);
        EXPECT_FALSE(puzzle->isPuzzleLoaded());
        ASSERT_TRUE(pumpUntil([&] { return puzzle->isPuzzleLoaded(); }));
        const std::string file = puzzle->getPuzzleFile();
        const std::string played = c.played;
        // Compares the end of the path. The smaller of the two lengths keeps the subtraction from
        // wrapping when the path is shorter than the expected ending.
        EXPECT_EQ(file.substr(file.size() - std::min(file.size(), played.size())), played);
    }
    std::vector<std::string> paths = requestedPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], "/body/" + puzzleHex(kDownloadedBoard) + "/s/abcdefghij12345/puzzle.tilvan");

    // The identifier is part of the request's path: only the documented shape is used.
    const std::string url = PuzzleGameScene::getTestPuzzleUrl();
    EXPECT_EQ(url.substr(url.size() - 5), "?dl=1");
    // This identifier has fifteen characters like the one above, so it is its dots and slashes,
    // not its length, that keep it out of the URL.
    SettingsStore::getInstance().setString("puzzleTestShareId", "../../x/abcdefg");
    EXPECT_EQ(PuzzleGameScene::getTestPuzzleUrl().find(".."), std::string::npos);
}

} // namespace
} // namespace engine::test
