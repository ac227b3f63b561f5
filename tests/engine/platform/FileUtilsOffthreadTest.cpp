/*
 * Exercises the FileUtils calls that take a callback: the work runs on the task pool, and the
 * result is posted back to the main thread. The test body plays the main thread, so a callback
 * runs only when `mainThread` is drained, after the calls have been queued. Callbacks write to
 * locals captured by reference, which is why the queue is drained before those locals go out of
 * scope. The last test tears the instance down while work is still queued.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Data.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

using engine::FileUtils;
using Strings = std::vector<std::string>;

namespace {

class FileUtilsOffthreadTest : public tilvan::test::FileUtilsFixture {
protected:
    // The fixture is taken down first and the pool after it, so no pool thread is carried over
    // into the next test.
    void TearDown() override
    {
        FileUtilsFixture::TearDown();
        engine::AsyncTaskPool::destroyInstance();
    }

    tilvan::test::MainThreadQueue mainThread;
};

TEST_F(FileUtilsOffthreadTest, CallbacksArriveOnTheMainThreadInCallOrder)
{
    std::string path = temp / "out.txt";
    std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::string> order;

    std::string text = "written off the main thread";
    utils->writeStringToFile(std::move(text), path, [&](bool ok) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        EXPECT_TRUE(ok);
        order.push_back("write");
    });
    // Queued without waiting for the write. Seeing the new text proves that the tasks run in call
    // order.
    utils->getStringFromFile(path, [&](std::string content) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        EXPECT_EQ(content, "written off the main thread");
        order.push_back("read");
    });
    EXPECT_TRUE(order.empty()) << "no callback runs inside the call";

    // The count passed to runPosted is twice the number of calls made: 4 for two here, 10 for five
    // and 16 for eight below. Keep that in step when adding a call.
    mainThread.runPosted(4);
    EXPECT_EQ(order, (Strings{"write", "read"}));
}

TEST_F(FileUtilsOffthreadTest, MissingNamesGiveTheUsualEmptyResults)
{
    // The starting values differ from the expected ones, so a callback that never arrives fails
    // the test instead of passing by chance.
    std::string text = "unset";
    int64_t size = -9;
    bool exists = true;
    bool removed = true;
    engine::Data data;
    utils->getStringFromFile("missing.txt", [&](std::string value) { text = value; });
    utils->getDataFromFile("missing.txt", [&](engine::Data value) { data = std::move(value); });
    utils->getFileSize("missing.txt", [&](int64_t value) { size = value; });
    utils->isFileExist("missing.txt", [&](bool value) { exists = value; });
    utils->removeFile("missing.txt", [&](bool value) { removed = value; });

    mainThread.runPosted(10);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(removed);
}

TEST_F(FileUtilsOffthreadTest, OperationsMatchTheirSynchronousForms)
{
    std::string dir = temp / "tree";
    makeFile(dir + "/a/b/c.txt", "c");
    makeFile(dir + "/x.txt", "xx");
    Strings expectedRecursive;
    // Taken with the blocking form before anything is queued, because the later tasks add, rename
    // and remove entries in the same tree.
    utils->listFilesRecursively(dir, &expectedRecursive);

    Strings recursive;
    Strings flat;
    int64_t size = 0;
    bool made = false;
    bool renamed = false;
    bool isDirectory = false;
    bool removedTree = false;
    engine::ValueMap map;
    map["k"] = engine::Value(1);
    bool mapWritten = false;
    // The order matters: both listings must see the untouched tree, and the directory check relies
    // on the creation queued just before it.
    utils->listFilesRecursivelyAsync(dir, [&](Strings files) { recursive = std::move(files); });
    utils->listFilesAsync(dir, [&](Strings files) { flat = std::move(files); });
    utils->getFileSize(dir + "/x.txt", [&](int64_t value) { size = value; });
    utils->createDirectory(dir + "/new/deep", [&](bool ok) { made = ok; });
    utils->isDirectoryExist(dir + "/new/deep", [&](bool ok) { isDirectory = ok; });
    utils->renameFile(dir + "/", "x.txt", "y.txt", [&](bool ok) { renamed = ok; });
    utils->writeValueMapToFile(map, dir + "/m.plist", [&](bool ok) { mapWritten = ok; });
    utils->removeDirectory(dir + "/a", [&](bool ok) { removedTree = ok; });

    mainThread.runPosted(16);
    EXPECT_EQ(recursive, expectedRecursive);
    // Compared as a set because directory order is not fixed. Neither y.txt nor new/ may appear,
    // which shows the listing ran before the changes.
    EXPECT_EQ(std::set<std::string>(flat.begin(), flat.end()),
              (std::set<std::string>{dir + "/./", dir + "/../", dir + "/a/", dir + "/x.txt"}));
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(made);
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(mapWritten);
    EXPECT_TRUE(removedTree);
    EXPECT_EQ(readFile(dir + "/y.txt"), "xx");
    EXPECT_EQ(utils->getValueMapFromFile(dir + "/m.plist").at("k").asInt(), 1);
}

TEST_F(FileUtilsOffthreadTest, DestroyingTheInstanceWhileATaskRunsIsSafe)
{
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Keeps an io task busy until `release` is set, so that the read queued below is still waiting
    // when the shutdown begins.
    engine::AsyncTaskPool::getInstance()->enqueue(
        engine::AsyncTaskPool::io, [](void*) {}, nullptr, [&started, released] {
            started.set_value();
            released.wait();
        });
    // Without this wait the blocking task might itself still be queued when the pool goes down.
    started.get_future().wait();

    std::string path = makeFile(temp / "f.txt", "f");
    std::string seen = "unset";
    utils->getStringFromFile(path, [&](std::string text) { seen = std::move(text); });

    // Needs its own thread because the main one is inside destroyInstance while the pool shuts
    // down. Releasing only after shutdown has begun keeps the queued read from slipping in early.
    std::thread releaser([&release] {
        while (!engine::AsyncTaskPool::isShuttingDown())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release.set_value();
    });
    FileUtils::destroyInstance();
    releaser.join();
    // Runs whatever was posted after all, so a callback that got through would change `seen` and
    // be caught.
    mainThread.runPending();
    EXPECT_EQ(seen, "unset") << "the queued read was dropped with the pool, not run on a dead instance";
}

} // namespace
