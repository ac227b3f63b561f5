/*
 * Checks downloads from end to end against a test HTTP server: which bytes end up on disk, which
 * callback reports the end of a task, and on which thread. Results reach a Downloader's callbacks
 * as the test thread runs Downloader::dispatchPendingEvents, so the waiting helpers keep calling
 * it instead of just sleeping. A Recorder hooks itself into those callbacks and files what it
 * hears under the task id, for the test to compare afterwards. The server is shared by the whole
 * suite and steered through the requested route, which can hold, stall, redirect or fail a
 * response, while the scratch folder belongs to a single test.
 */
#include "engine/platform/Downloader.h"

#include "engine/platform/Application.h"
#include "engine/platform/DownloadTask.h"
#include "engine/platform/DownloaderCurl.h"
#include "engine/platform/DownloaderHints.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/IDownloadTask.h"

#include "TestHttpServer.h"
#include "tests/support/HangGuard.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using engine::network::DownloadTask;
using engine::network::Downloader;
using engine::network::DownloaderHints;

namespace {

// The server's body pattern: the byte at offset i is i % 251.
std::string pattern(size_t start, size_t end) {
    std::string bytes;
    for (size_t i = start; i < end; ++i) {
        // A body resumed at the wrong place shows up as a mismatch: offset 1234 holds 1234 % 251 =
        // 230, while a body restarted there would hold 0.
        bytes.push_back(static_cast<char>(i % 251));
    }
    return bytes;
}

// A file that cannot be opened reads as an empty string, so a caller that must tell a missing file
// from an empty one needs another check.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates an existing file. The temporary stream closes at the end of the statement, so the
// bytes can be read back by the next one; a failed write is not reported.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the main-thread side of downloads until `done` holds.
bool pumpUntil(const std::function<bool()>& done) {
    return tilvan::test::stepUntil(done, [] { Downloader::dispatchPendingEvents(); });
}

// Dispatches for a fixed time whatever happens. Tests use it after the expected outcome, so that a
// duplicate or late callback gets the chance to arrive and be counted.
void pumpFor(std::chrono::milliseconds duration) {
    auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        Downloader::dispatchPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The arguments of a failure report. The tests expect code -1 for empty input, -2 when the file
// cannot be written or replaced, and -3 when the transfer itself fails; internal is then an errno
// value for -2 and 0 for an HTTP error status.
struct Failure {
    int code = 0;
    int internal = 0;
    std::string message;
};

// In the last report of a finished download, total and expected both equal the size of the whole
// body, even when part of it was already on disk.
struct Progress {
    int64_t received = 0;
    int64_t total = 0;
    int64_t expected = 0;
};

// What a Downloader reported, per task id.
struct Recorder {
    // The handlers capture this, so the recorder must stay where it is, and no event may be
    // dispatched to the downloader once the recorder is gone.
    explicit Recorder(Downloader& downloader) {
        downloader.onFileDownloaded = [this](const DownloadTask& task) {
            note(task);
            done[task.taskId] += 1;
        };
        downloader.onDataDownloaded = [this](const DownloadTask& task,
                                             std::vector<unsigned char>&) { note(task); };
        downloader.onTaskFailed = [this](const DownloadTask& task, int code, int internal,
                                         const std::string& message) {
            note(task);
            failed[task.taskId] = Failure{code, internal, message};
        };
        downloader.onTaskProgressed = [this](const DownloadTask& task, int64_t received,
                                             int64_t total, int64_t expected) {
            // Both flags latch: once a callback has come on the wrong thread or after the end,
            // later correct ones do not clear it.
            offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
            progress[task.taskId].push_back(Progress{received, total, expected});
            // A task has an entry in finals from its first final report on, so finding one here
            // means progress came too late.
            afterFinal = afterFinal || finals.count(task.taskId) != 0;
        };
    }

    // Shared by the three callbacks that end a task, so a task that reported both success and
    // failure would reach a count of 2.
    void note(const DownloadTask& task) {
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
        finals[task.taskId] += 1;
    }

    // Counts distinct task ids, failed ones included. A second final report for the same id does
    // not raise it; expectCleanDelivery catches that through the count per id.
    size_t finished() const { return finals.size(); }

    // Taken when the recorder is built, so it must be built on the thread that dispatches the
    // events.
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
    bool afterFinal = false;
    std::map<std::string, int> finals;
    std::map<std::string, int> done;
    std::map<std::string, Failure> failed;
    std::map<std::string, std::vector<Progress>> progress;
};

class DownloaderTest : public ::testing::Test {
protected:
    // The server keeps its log and its per-group counters between tests, so tests that read or
    // hold requests use route names of their own.
    static void SetUpTestSuite() { server = new TestHttpServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server without a port.
        ASSERT_NE(server->port(), 0) << "the test server did not start";
    }

    // Every task ended once, on the main thread, with no progress after its end.
    static void expectCleanDelivery(const Recorder& recorder) {
        // Judges only what has been recorded so far; pump a little longer beforehand if late
        // callbacks should count.
        EXPECT_FALSE(recorder.offMainThread);
        EXPECT_FALSE(recorder.afterFinal);
        for (const auto& [id, count] : recorder.finals) {
            EXPECT_EQ(count, 1) << id;
        }
    }

    static TestHttpServer* server;
    tilvan::test::TempDir folder;
    // Initialised from folder, so it must stay declared after it: members are initialised in
    // declaration order.
    fs::path dir = folder.str();
};

TestHttpServer* DownloaderTest::server = nullptr;

TEST_F(DownloaderTest, EmptyUrlOrPathFailsBeforeTheCallReturns) {
    struct Case {
        std::string url;
        std::string path;
    };
    for (const Case& c : {Case{"", "/tmp/x"}, Case{"http://127.0.0.1/x", ""}, Case{"", ""}}) {
        Downloader downloader;
        Recorder recorder(downloader);
        // The callbacks have to be in place before this call, since the failure is reported from
        // inside it. The checks that follow run before anything is pumped.
        auto task = downloader.createDownloadFileTask(c.url, c.path, "t");
        EXPECT_EQ(task, nullptr);
        ASSERT_EQ(recorder.failed.count("t"), 1u) << c.url << " | " << c.path;
        EXPECT_EQ(recorder.failed["t"].code, -1);
        EXPECT_EQ(recorder.failed["t"].internal, 0);
        EXPECT_EQ(recorder.failed["t"].message, "URL or storage path is empty.");
        // Pumping now must not deliver the same failure a second time through the event queue.
        pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(recorder.finals["t"], 1);
    }
}

// The destination starts with old contents and a partial file may sit beside it; only a whole
// body may take the destination's place, and the partial file is gone afterwards.
TEST_F(DownloaderTest, FileTaskOutcomes) {
    const std::string kOld = "old contents";
    struct Case {
        const char* name;
        std::string route;
        std::string partial;       // left beside the destination beforehand; empty for none
        int code;                  // 0 for success
        std::string expected;      // destination afterwards
        bool progress;             // progress reported
    };
    // The partial files cover three situations: "resumed" holds the correct first 1234 of 4000
    // bytes, "range-ignored" holds 9 wrong bytes that must vanish because the server sends the
    // whole body, and "partial-too-long" holds 5000 bytes for a body of 1000. In the redirect
    // route %3F and %3D stand for ? and =, so the target is /file/r?size=5000. An empty body and
    // one of unknown length are expected to report no progress.
    const std::vector<Case> cases = {
        {"whole", "/file/whole?size=200000", "", 0, pattern(0, 200000), true},
        {"redirected", "/redirect?to=/file/r%3Fsize%3D5000", "", 0, pattern(0, 5000), true},
        {"empty", "/file/empty?size=0", "", 0, "", false},
        {"unknown-length", "/file/u?size=3000&nolength=1", "", 0, pattern(0, 3000), false},
        {"resumed", "/file/p?size=4000", pattern(0, 1234), 0, pattern(0, 4000), true},
        {"range-ignored", "/file/n?size=4000&norange=1", "junk junk", 0, pattern(0, 4000), true},
        {"partial-too-long", "/file/l?size=1000", std::string(5000, 'x'), 0, pattern(0, 1000), true},
        {"not-found", "/status/404", "", -3, kOld, false},
        {"server-error", "/status/500", "", -3, kOld, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path destination = dir / c.name;
        // Must match the name the downloader itself uses, the destination plus ".tmp"; otherwise
        // the prepared bytes would not be picked up.
        fs::path partial = dir / (std::string(c.name) + ".tmp");
        writeFile(destination, kOld);
        if (!c.partial.empty()) {
            writeFile(partial, c.partial);
        }
        auto downloader = std::make_unique<Downloader>();
        Recorder recorder(*downloader);
        std::string url = server->url(c.route);
        downloader->createDownloadFileTask(url, destination.string(), c.name);
        ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 1; }));
        pumpFor(std::chrono::milliseconds(20));
        expectCleanDelivery(recorder);

        EXPECT_EQ(readFile(destination), c.expected);
        if (c.code == 0) {
            EXPECT_EQ(recorder.done[c.name], 1);
            EXPECT_FALSE(fs::exists(partial));
        } else {
            // The routes that fail end in their status, so "/status/404" yields "404", the text
            // the message has to contain.
            std::string status = c.route.substr(c.route.rfind('/') + 1);
            EXPECT_EQ(recorder.failed[c.name].code, c.code);
            EXPECT_EQ(recorder.failed[c.name].internal, 0);
            EXPECT_EQ(recorder.failed[c.name].message, "Downloader: Failed to download " + url +
                                                           " with status code (" + status + ")");
        }
        // Indexing the map adds an empty list for a task that never reported progress, so the
        // checks below work for such tasks too.
        const auto& progress = recorder.progress[c.name];
        EXPECT_EQ(!progress.empty(), c.progress);
        if (!progress.empty()) {
            EXPECT_EQ(progress.back().total, static_cast<int64_t>(c.expected.size()));
            EXPECT_EQ(progress.back().expected, static_cast<int64_t>(c.expected.size()));
        }
    }
}

TEST_F(DownloaderTest, UnwritableDestinationFailsAndLeavesNothing) {
    Downloader downloader;
    Recorder recorder(downloader);
    // The parent folder is never created, so opening a file in it fails with ENOENT, which is
    // expected back as the internal code.
    fs::path destination = dir / "missing-folder" / "file";
    downloader.createDownloadFileTask(server->url("/file/w?size=100"), destination.string(), "w");
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 1; }));
    EXPECT_EQ(recorder.failed["w"].code, -2);
    EXPECT_EQ(recorder.failed["w"].internal, ENOENT);
    EXPECT_FALSE(recorder.failed["w"].message.empty());
    EXPECT_FALSE(fs::exists(destination));
}

// The body stays beside the destination it could not replace, so a later download resumes it.
TEST_F(DownloaderTest, DestinationThatCannotBeReplacedFailsAndKeepsThePartialBody) {
    Downloader downloader;
    Recorder recorder(downloader);
    fs::path destination = dir / "taken";
    // A directory stands where the file should go, and a file cannot be renamed over a directory,
    // hence EISDIR. The inner folder shows afterwards that the obstacle was not cleared away.
    fs::create_directories(destination / "inside");
    downloader.createDownloadFileTask(server->url("/file/t?size=300"), destination.string(), "t");
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 1; }));
    EXPECT_EQ(recorder.failed["t"].code, -2);
    EXPECT_EQ(recorder.failed["t"].internal, EISDIR);
    EXPECT_FALSE(recorder.failed["t"].message.empty());
    EXPECT_TRUE(fs::is_directory(destination / "inside"));
    EXPECT_EQ(readFile(dir / "taken.tmp"), pattern(0, 300));
}

// Relative save paths are taken inside the writable folder, however that folder is spelled.
TEST_F(DownloaderTest, RelativeSavePathsLandInTheWritableFolder) {
    struct Case {
        std::string writable;
        std::string savePath;
        std::string name;
    };
    const std::string folder = (dir / "writable").string();
    fs::create_directories(folder);
    const std::vector<Case> cases = {
        {folder + "/", "plain", "plain"},
        {folder, "unslashed", "unslashed"},
        {folder + "/", "file://scheme", "scheme"},
    };
    // Drops the FileUtils singleton when the test ends, also when an ASSERT returns early, so the
    // changed writable path does not carry over into later tests.
    struct WritableFolder {
        ~WritableFolder() { engine::FileUtils::destroyInstance(); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savePath);
        engine::FileUtils::getInstance()->setWritablePath(c.writable);
        Downloader downloader;
        Recorder recorder(downloader);
        downloader.createDownloadFileTask(server->url("/file/rel?size=50"), c.savePath, "r");
        ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 1; }));
        EXPECT_EQ(recorder.done["r"], 1);
        EXPECT_EQ(readFile(fs::path(folder) / c.name), pattern(0, 50));
    }
}

TEST_F(DownloaderTest, SevenTasksRunSixAtATime) {
    Downloader downloader;
    Recorder recorder(downloader);
    for (int i = 0; i < 7; ++i) {
        std::string id = std::to_string(i);
        downloader.createDownloadFileTask(server->url("/hold/seven/" + id + "?size=100"),
                                          (dir / id).string(), id);
    }
    // The match is anchored at the start and includes the space after the number, so "6" does not
    // match a count of 60.
    auto arrived = [&](const std::string& count) {
        return server->get("/stats/seven").find("arrived=" + count + " ") == 0;
    };
    ASSERT_TRUE(pumpUntil([&] { return arrived("6"); }));
    // Six requests are held by the server at this point. The wait gives a seventh time to arrive
    // if the limit were not kept.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(arrived("6")) << server->get("/stats/seven");

    // Letting one response go frees a slot: one task finishes and the waiting seventh reaches the
    // server, which leaves 6 - 1 + 1 = 6 in flight for the next release.
    server->get("/release/seven?n=1");
    ASSERT_TRUE(pumpUntil([&] { return arrived("7") && recorder.finished() == 1; }));

    server->get("/release/seven?n=6");
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 7; }));
    EXPECT_EQ(server->get("/stats/seven"), "arrived=7 in_flight=0 max=6\n");
    EXPECT_EQ(recorder.done.size(), 7u);
    expectCleanDelivery(recorder);
}

// A downloader destroyed mid-transfer leaves the partial body beside the untouched
// destination; the next download of the same file asks only for the rest.
TEST_F(DownloaderTest, DestroyedMidTransferKeepsPartialBodyForTheNextDownload) {
    const size_t kSize = 50000;
    const size_t kFirst = 20000;
    fs::path destination = dir / "pack";
    fs::path partial = dir / "pack.tmp";
    writeFile(destination, "previous pack");

    auto downloader = std::make_unique<Downloader>();
    Recorder recorder(*downloader);
    downloader->createDownloadFileTask(
        server->url("/slow/pack?size=" + std::to_string(kSize) + "&first=" +
                    std::to_string(kFirst)),
        destination.string(), "first");
    // Waits until exactly the first 20000 of 50000 bytes are reported, the point where the server
    // stalls. Destroying the downloader earlier would leave a partial file of unpredictable
    // length.
    ASSERT_TRUE(pumpUntil([&] {
        auto& p = recorder.progress["first"];
        return !p.empty() && p.back().total == static_cast<int64_t>(kFirst);
    }));
    EXPECT_EQ(recorder.progress["first"].back().expected, static_cast<int64_t>(kSize));
    downloader.reset();
    // The recorder outlives the downloader here, so an event still queued for the destroyed one
    // would be noticed as a final report.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(recorder.finals.empty());
    EXPECT_EQ(readFile(partial), pattern(0, kFirst));
    EXPECT_EQ(readFile(destination), "previous pack");

    Downloader again;
    Recorder second(again);
    again.createDownloadFileTask(server->url("/file/pack?size=" + std::to_string(kSize)),
                                 destination.string(), "second");
    ASSERT_TRUE(pumpUntil([&] { return second.finished() == 1; }));
    EXPECT_EQ(second.done["second"], 1);
    EXPECT_EQ(readFile(destination), pattern(0, kSize));
    EXPECT_FALSE(fs::exists(partial));
    // The right contents alone would not prove a resume, as a full download gives the same file.
    // The logged range "bytes=20000-" shows that only the remaining 30000 bytes were requested.
    EXPECT_NE(server->get("/log").find("/file/pack bytes=" + std::to_string(kFirst) + "-"),
              std::string::npos);
    expectCleanDelivery(second);
}

TEST_F(DownloaderTest, IdleTransferTimesOutAndKeepsItsPartialBody) {
    // The idle clock starts with the request, so a server slower than the limit to send its
    // first bytes makes a run that proves nothing: the next one allows twice as long.
    fs::path destination = dir / "stalled";
    bool sawTheStall = false;
    // Tries limits of 1, 2, 4, 8 and 16 seconds and stops at the first run in which the 300 bytes
    // arrived before the timeout.
    for (int limit = 1; limit <= 16 && !sawTheStall; limit *= 2) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " s");
        // Each run has to start without stored bytes, or it would resume what an earlier run left
        // behind.
        fs::remove(dir / "stalled.tmp");
        DownloaderHints hints;
        hints.timeoutInSeconds = limit;
        Downloader downloader(hints);
        Recorder recorder(downloader);
        downloader.createDownloadFileTask(server->url("/slow/stalled?size=9000&first=300"),
                                          destination.string(), "s");
        ASSERT_TRUE(pumpUntil([&] { return recorder.finished() == 1; }));
        EXPECT_EQ(recorder.failed["s"].code, -3);
        // Unlike an HTTP error status, which comes with internal 0, a timeout carries a nonzero
        // internal code.
        EXPECT_NE(recorder.failed["s"].internal, 0);
        EXPECT_FALSE(recorder.failed["s"].message.empty());
        EXPECT_FALSE(fs::exists(destination));
        const auto& progress = recorder.progress["s"];
        // Holds only if the last progress report covers all 300 bytes, so the partial file is
        // compared only when its length is known.
        sawTheStall = !progress.empty() && progress.back().total == 300;
        if (sawTheStall) {
            EXPECT_EQ(readFile(dir / "stalled.tmp"), pattern(0, 300));
        }
    }
    EXPECT_TRUE(sawTheStall) << "the first 300 bytes never arrived before the limit";
}

// The callback that deletes the Downloader goes on using what it captured afterwards, and the
// Downloader's other transfers (held by the server) never report.
TEST_F(DownloaderTest, DeletingTheDownloaderInsideItsCallbackIsSafe) {
    struct Case {
        const char* name;
        std::string route;
    };
    for (const Case& c : {Case{"fromDone", "/file/d?size=100"}, Case{"fromFailed", "/status/404"}}) {
        SCOPED_TRACE(c.name);
        std::string group = std::string("delete-") + c.name;
        auto* downloader = new Downloader;
        int calls = 0;
        std::string seen;
        // The label is captured by value and is longer than the inline buffer of common
        // std::string implementations, so it lives on the heap. Reading it and task after the
        // delete works only if the closure and the task both outlive the Downloader until the
        // callback returns.
        auto finalCallback = [&downloader, &calls, &seen,
                              label = std::string(64, 'L')](const DownloadTask& task) {
            ++calls;
            delete downloader;
            downloader = nullptr;
            seen = label + task.taskId;
        };
        downloader->onFileDownloaded = finalCallback;
        downloader->onTaskFailed = [finalCallback](const DownloadTask& task, int, int,
                                                   const std::string&) { finalCallback(task); };
        // These three are held by the server while the fourth task ends. With six allowed at a
        // time, they do not keep it from starting.
        for (int i = 0; i < 3; ++i) {
            downloader->createDownloadFileTask(server->url("/hold/" + group + "/h?size=10"),
                                               (dir / (group + std::to_string(i))).string());
        }
        downloader->createDownloadFileTask(server->url(c.route), (dir / c.name).string(), "x");
        ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
        // The held responses are let go only after the deletion, so a report from an abandoned
        // transfer would raise calls above 1.
        server->get("/release/" + group + "?n=3");
        pumpFor(std::chrono::milliseconds(200));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, std::string(64, 'L') + "x");
    }
}

// libcurl and the TLS and protocol libraries it pulls in are in the process only while a
// downloader lives; a second downloader after the first has gone opens them afresh and works.
TEST_F(DownloaderTest, DownloadLibraryIsLoadedOnlyWhileADownloaderLives) {
    // The later checks mean something only if the library is absent at the start; otherwise it
    // would stay loaded after the downloader has gone.
    ASSERT_FALSE(engine::test::libraryLoaded("libcurl.so")) << "nothing else in the program loads it";
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        {
            // The inner scope destroys the downloader before the last check, which expects the
            // library to be gone as soon as the destructor has returned.
            Downloader downloader;
            EXPECT_TRUE(engine::test::libraryLoaded("libcurl.so"));
            fs::path destination = dir / name;
            downloader.createDownloadFileTask(server->url("/file/lib?size=300"), destination.string());
            // The file's existence serves as the completion signal. It can be read at once because
            // the body is collected under the ".tmp" name and takes the destination's name only
            // when whole.
            ASSERT_TRUE(pumpUntil([&] { return fs::exists(destination); }));
            EXPECT_EQ(readFile(destination), pattern(0, 300));
        }
        EXPECT_FALSE(engine::test::libraryLoaded("libcurl.so"));
    }
}

TEST_F(DownloaderTest, DownloaderWithoutCallbacksStillFetches) {
    Downloader downloader;
    fs::path destination = dir / "quiet";
    downloader.createDownloadFileTask(server->url("/file/q?size=777"), destination.string());
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(destination); }));
    // Goes on dispatching after the file has appeared, so that a completion report meeting empty
    // callbacks gets its turn as well.
    pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(readFile(destination), pattern(0, 777));
}

// The program's side of the application: it only starts what a test asks for at launch.
class DownloadingApplication : public engine::Application {
public:
    // Must be set before run(): calling an empty std::function throws std::bad_function_call.
    std::function<void()> launch;

    bool applicationDidFinishLaunching() override
    {
        launch();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void saveDataUpdated() override {}
    bool isStatusBarVisible() override { return false; }
    void setStatusBarVisible(bool) override {}
};

// Nothing but the application's own loop runs here, as in the game: a download started at
// launch is told to its Downloader, which its callback deletes, and the file is in place.
TEST_F(DownloaderTest, TheApplicationsLoopTellsEachDownloadHowItWent) {
    struct Case {
        const char* name;
        std::string route;
        bool downloaded;
    };
    for (const Case& c : {Case{"loop-done", "/file/loop?size=4321", true}, Case{"loop-failed", "/status/404", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path destination = dir / c.name;
        int downloaded = 0;
        int failed = 0;
        DownloadingApplication application;
        application.launch = [&] {
            auto* downloader = new Downloader;
            // The pointer is captured by value because the local variable is gone when the
            // callback runs. The counter goes up before the delete, so nothing captured is used
            // afterwards.
            downloader->onFileDownloaded = [&downloaded, downloader](const DownloadTask&) {
                ++downloaded;
                delete downloader;
            };
            downloader->onTaskFailed = [&failed, downloader](const DownloadTask&, int, int, const std::string&) {
                ++failed;
                delete downloader;
            };
            downloader->createDownloadFileTask(server->url(c.route), destination.string());
        };
        const auto guard = std::chrono::steady_clock::now() + tilvan::test::kHangGuard;
        // Ends the loop once either callback has reported, or at the deadline. In the latter case
        // both counters are still 0 and the checks below fail instead of the test hanging.
        engine::FramePacer::getInstance()->setFrameCallback([&](float) {
            if (downloaded + failed > 0 || std::chrono::steady_clock::now() > guard) {
                engine::FramePacer::getInstance()->stopMainLoop();
            }
        });
        EXPECT_EQ(application.run(), 0);
        // The frame callback refers to this iteration's local variables, so the pacer holding it
        // is destroyed before the next case begins.
        engine::FramePacer::destroyInstance();
        EXPECT_EQ(downloaded, c.downloaded ? 1 : 0);
        EXPECT_EQ(failed, c.downloaded ? 0 : 1);
        EXPECT_EQ(fs::exists(destination), c.downloaded);
        if (c.downloaded) {
            EXPECT_EQ(readFile(destination), pattern(0, 4321));
        }
    }
}

// Data tasks have no front operation; the backend is driven directly.
TEST_F(DownloaderTest, DataTaskFailsOnErrorStatusAndOtherwiseHandsOverTheBody) {
    struct Case {
        std::string route;
        int code;
        std::string body;
    };
    for (const Case& c : {Case{"/file/data?size=3000", 0, pattern(0, 3000)},
                          Case{"/status/404", -3, ""}, Case{"/status/503", -3, ""}}) {
        SCOPED_TRACE(c.route);
        engine::network::DownloaderCurl backend{DownloaderHints{}};
        int calls = 0;
        Failure result;
        std::string body;
        // One handler receives both outcomes, with code 0 for success. The bytes are copied out so
        // they can be compared after the handler has returned.
        backend.finishHandler = [&](const DownloadTask&, int code, int internal,
                                    const std::string& message, std::vector<unsigned char>& bytes) {
            ++calls;
            result = Failure{code, internal, message};
            body.assign(bytes.begin(), bytes.end());
        };
        auto task = std::make_shared<DownloadTask>();
        // Only the URL is filled in, with no destination path, so the body comes back in memory
        // through finishHandler.
        task->url = server->url(c.route);
        task->platformTask = backend.createPlatformTask(task);
        // The static dispatch function also serves a backend that was created without a
        // Downloader.
        ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
        EXPECT_EQ(result.code, c.code);
        // For an error status the expected body is empty: whatever the server sent along with it
        // must not be handed over as data.
        EXPECT_EQ(body, c.body);
        if (c.code != 0) {
            std::string status = c.route.substr(c.route.rfind('/') + 1);
            EXPECT_EQ(result.message, "Downloader: Failed to download " + task->url +
                                          " with status code (" + status + ")");
        }
    }
}

} // namespace
