/*
 * Runs real downloads against a local HTTP server and checks the files, the callbacks and the
 * server's request log. Transfers report through events that the test thread must dispatch, so
 * after starting a download a test pumps until its callback has run, then often pumps a little
 * longer to catch a second, unwanted call. An address that is refused is the exception: it reports
 * at once, with no pumping. The server lives for the whole suite, while the manager and its folder
 * are new for each test.
 */
#include "engine/platform/Downloader.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "tests/engine/platform/TestHttpServer.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tilvan::test {
namespace {

// Runs the downloads' main-thread side until `done` holds.
bool pumpUntil(const std::function<bool()>& done)
{
    // Without these dispatches no completion would reach the test, so a plain wait would not end.
    return stepUntil(done, [] { engine::network::Downloader::dispatchPendingEvents(); });
}

// Keeps dispatching for the full time, for tests that must show something does not happen; the
// short sleep stops the loop from using a whole core.
void pumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        engine::network::Downloader::dispatchPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Shares one server among the tests and steers it through the URL: the path segment after
// "/puzzles/" lists the files to answer with 404. The same segment tells the requests of one setup
// from those of another in the log.
class PuzzleDownloadTest : public GameDataFixture {
protected:
    static void SetUpTestSuite() { server = new TestHttpServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        GameDataFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running without a server.
        ASSERT_NE(server->port(), 0) << "the test server did not start";
        // "-" matches no puzzle file, so by default all of them are served.
        serveFrom("-");
    }

    // Puzzles come from the test server; the named files answer 404.
    void serveFrom(const std::string& missing)
    {
        SettingsStore::getInstance().setString("puzzleServerUrl", server->url("/puzzles/" + missing + "/"));
    }

    void usePacks(std::vector<int> counts)
    {
        // The catalogue is two functions, the number of packs and the number of puzzles in one
        // pack. They capture the counts by value because they are called after this method
        // returns, and at() throws if a pack outside the list is asked for.
        manager->setPuzzleCatalogue({[counts] { return static_cast<int>(counts.size()); },
                                     [counts](int pack) { return counts.at(static_cast<std::size_t>(pack)); }});
    }

    // The puzzle files the server was asked for since the test began, in order.
    std::vector<std::string> requestedPuzzles(const std::string& missing) const
    {
        std::istringstream log(server->get("/log"));
        std::vector<std::string> names;
        // The setting ends in a slash but getPuzzleServerUrl drops it, so the logged path has a
        // single slash before "tilvan". A log line starts with the path and the name runs up to
        // the first space.
        const std::string prefix = "/puzzles/" + missing + "/tilvan/puzzles/";
        for (std::string line; std::getline(log, line);)
            if (line.rfind(prefix, 0) == 0)
                names.push_back(line.substr(prefix.size(), line.find(' ') - prefix.size()));
        return names;
    }

    static TestHttpServer* server;
};

TestHttpServer* PuzzleDownloadTest::server = nullptr;

TEST_F(PuzzleDownloadTest, ABatchFetchesEveryPuzzleAndCompletesOnceAfterTheLast)
{
    // Two of the 18 files are missing, one of them the last in the batch, so completion has to
    // work when the final download fails.
    const std::string missing = "pz-0-4.tilvan,pz-1-8.tilvan";
    serveFrom(missing);
    usePacks({9, 9});
    int completions = 0;
    int finishedAtCompletion = -1;
    // The counter is copied inside the callback to show its value at that moment.
    manager->downloadPuzzles([&] {
        ++completions;
        finishedAtCompletion = GameDataManager::downloadedPuzzles;
    });
    EXPECT_EQ(GameDataManager::downloadedPuzzles, 0);
    ASSERT_TRUE(pumpUntil([&] { return completions > 0; }));
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(completions, 1);
    // Failed downloads count as finished too: 18, not 16.
    EXPECT_EQ(finishedAtCompletion, 18);

    std::vector<std::string> requested = requestedPuzzles(missing);
    ASSERT_EQ(requested.size(), 18u);
    const std::set<std::string> names(requested.begin(), requested.end());
    // 18 requests with 18 different names means no file was asked for twice.
    EXPECT_EQ(names.size(), 18u);
    EXPECT_TRUE(names.count("pz-1-8.tilvan"));
    EXPECT_TRUE(names.count("pz-0-0.tilvan"));
    EXPECT_EQ(contentOf("pz-1-7.tilvan"), "board pz-1-7.tilvan\n");
    EXPECT_FALSE(exists("pz-0-4.tilvan"));
    EXPECT_FALSE(exists("pz-1-8.tilvan"));
}

TEST_F(PuzzleDownloadTest, AnEmptyCatalogueStartsNothing)
{
    bool called = false;
    // No packs at all, and packs with zero or negative counts, both come to no files.
    for (const std::vector<int>& packs : {std::vector<int>{}, std::vector<int>{0, -3}}) {
        usePacks(packs);
        manager->downloadPuzzles([&] { called = true; });
        pumpFor(std::chrono::milliseconds(150));
    }
    manager->setPuzzleCatalogue({});
    manager->downloadPuzzles([&] { called = true; });
    pumpFor(std::chrono::milliseconds(50));
    // An empty batch does not call back even once, so a caller cannot rely on the callback to
    // learn that there was nothing to do.
    EXPECT_FALSE(called);
    EXPECT_TRUE(requestedPuzzles("-").empty());
    EXPECT_TRUE(fileNames().empty());
}

TEST_F(PuzzleDownloadTest, OverlappingBatchesEachCompleteOnceAfterTheirOwnFiles)
{
    // Names no file; it only gives this test its own prefix in the log.
    serveFrom("overlap");
    usePacks({3});
    int first = 0;
    int second = 0;
    manager->downloadPuzzles([&] { ++first; });
    usePacks({2, 4});
    manager->downloadPuzzles([&] { ++second; });
    ASSERT_TRUE(pumpUntil([&] { return first > 0 && second > 0; }));
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The counter follows the newest batch: the second one has 2 + 4 = 6 files, and the first
    // one's 3 are not added. The server still sees 3 + 6 = 9 requests, since files that are in
    // both batches are fetched for each.
    EXPECT_EQ(GameDataManager::downloadedPuzzles, 6);
    EXPECT_EQ(requestedPuzzles("overlap").size(), 9u);
}

TEST_F(PuzzleDownloadTest, AFailedDownloadLeavesAnExistingFileWhole)
{
    serveFrom("pz-0-0.tilvan");
    writeText("pz-0-0.tilvan", "the board the player has");
    std::vector<bool> results;
    manager->downloadFile(GameDataManager::getPuzzleServerUrl() + "/tilvan/puzzles/pz-0-0.tilvan", "pz-0-0.tilvan",
                          [&](bool stored) { results.push_back(stored); });
    // The outcome is not reported inside the call but later, while events are dispatched.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(contentOf("pz-0-0.tilvan"), "the board the player has");

    // An empty function downloads and tells nobody.
    manager->downloadFile(GameDataManager::getPuzzleServerUrl() + "/tilvan/puzzles/pz-0-1.tilvan", "pz-0-1.tilvan",
                          nullptr);
    // With no callback the file itself is the signal. The content is compared right after the name
    // appears, which works only if the file shows up complete.
    ASSERT_TRUE(pumpUntil([&] { return exists("pz-0-1.tilvan"); }));
    EXPECT_EQ(contentOf("pz-0-1.tilvan"), "board pz-0-1.tilvan\n");
    pumpFor(std::chrono::milliseconds(200));  // the Downloader ends itself after its report
}

TEST_F(PuzzleDownloadTest, OnlyHttpsOrThisMachineServesPuzzles)
{
    // Plain http is accepted only for this machine, and a trailing slash is dropped. The check has
    // to look at the real host: a name that merely begins with "127." and an address with
    // "localhost" before the @ both fall back to the default.
    const struct {
        const char* setting;
        const char* used;
    } cases[] = {
        {"https://boards.example.org/", "https://boards.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost/x", "http://localhost/x"},
        {"http://[::1]:99", "http://[::1]:99"},
        {"http://boards.example.org", "https://puzzles.tilvan.net"},
        {"http://127.evil.example", "https://puzzles.tilvan.net"},
        {"http://localhost@evil.example/", "https://puzzles.tilvan.net"},
        {"file:///etc/passwd", "https://puzzles.tilvan.net"},
        {"", "https://puzzles.tilvan.net"},
    };
    for (const auto& c : cases) {
        SettingsStore::getInstance().setString("puzzleServerUrl", c.setting);
        EXPECT_EQ(GameDataManager::getPuzzleServerUrl(), c.used) << c.setting;
    }
    SettingsStore::getInstance().removeKey("puzzleServerUrl");
    EXPECT_EQ(GameDataManager::getPuzzleServerUrl(), "https://puzzles.tilvan.net");

    std::vector<bool> results;
    // downloadFile applies the rule to its own argument as well, so passing an address past the
    // setting does not help. The refusal is reported before the call returns, with no pumping.
    manager->downloadFile("http://boards.example.org/pz-0-0.tilvan", "pz-0-0.tilvan",
                          [&](bool stored) { results.push_back(stored); });
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(exists("pz-0-0.tilvan"));
    EXPECT_EQ(GameDataManager::puzzleFileName(1, 8), "pz-1-8.tilvan");
}

} // namespace
} // namespace tilvan::test
