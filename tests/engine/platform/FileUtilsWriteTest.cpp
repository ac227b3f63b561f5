/*
 * Checks that a file write either replaces the whole file or leaves the old one as it was, and
 * that a zip read gives a whole entry or nothing. Each write test works in its own place under the
 * fixture's temp folder, then looks at what is on disk rather than only at the returned bool. Two
 * tests fork, because a file-size limit and a SIGKILL would otherwise hit the test process; the
 * parent waits for the child and then inspects the file it left. The zip test builds its archive
 * byte by byte, so that one entry can claim more data than it has.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Data.h"
#include "tests/support/EndWithParent.h"
#include "tests/support/FileUtilsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using engine::FileUtils;

namespace {

class FileUtilsWriteTest : public tilvan::test::FileUtilsFixture {
protected:
    // The bytes are a malloc copy handed over through adoptBytes, so nothing is freed here. The
    // length goes along because no terminator is copied.
    engine::Data dataOf(const std::string& text)
    {
        engine::Data data;
        auto* bytes = static_cast<unsigned char*>(std::malloc(text.size()));
        std::memcpy(bytes, text.data(), text.size());
        data.adoptBytes(bytes, static_cast<int64_t>(text.size()));
        return data;
    }

    // Everything in the folder but the named file: leftovers of a write.
    std::vector<std::string> strayFiles(const std::string& folder, const std::string& keep)
    {
        std::vector<std::string> stray;
        // Whole names are compared, so a neighbour such as out.txt.tmp counts as stray.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != keep)
                stray.push_back(entry.path().filename());
        return stray;
    }
};

TEST_F(FileUtilsWriteTest, WritesReplaceTheFileAndLeaveNothingBehind)
{
    std::string folder = temp / "w";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/out.txt";
    EXPECT_TRUE(utils->writeStringToFile("old", path));
    ::chmod(path.c_str(), 0640);
    // The file was set to 0640 just before this write. Under the common umask 022 a newly made
    // file gets 0644, so the check below can tell a kept mode from a fresh one.
    EXPECT_TRUE(utils->writeDataToFile(dataOf("new content"), path));
    EXPECT_EQ(readFile(path), "new content");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its mode";

    // Empty content is a valid write, not a failure: the 11 bytes of "new content" must shrink to
    // 0, and a Data without bytes must succeed as well.
    EXPECT_TRUE(utils->writeStringToFile("", path));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(utils->writeDataToFile(engine::Data(), path));
    EXPECT_TRUE(strayFiles(folder, "out.txt").empty());
}

TEST_F(FileUtilsWriteTest, WritesThatCannotHappenReportFalse)
{
    std::filesystem::create_directories(temp / "dir");
    // A parent folder that does not exist, no path at all, and a path already taken by a
    // directory.
    const std::string targets[] = {temp / "missing-dir/out.txt", "", temp / "dir"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(utils->writeStringToFile("text", target));
        EXPECT_FALSE(utils->writeDataToFile(dataOf("text"), target));
    }
    // A refused write leaves no trace: the missing parent is not created, and the directory is
    // neither replaced nor given a leftover file.
    EXPECT_FALSE(std::filesystem::exists(temp / "missing-dir"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "dir"));
    EXPECT_TRUE(std::filesystem::is_empty(temp / "dir"));
}

// A write that runs out of room (here: the file-size limit, as a full disk would) must say so
// and keep the old file.
TEST_F(FileUtilsWriteTest, AShortWriteReportsFalseAndKeepsTheOldFile)
{
    std::string folder = temp / "limited";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/save.json";
    std::string old(100, 'o');
    ASSERT_TRUE(utils->writeStringToFile(old, path));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends a process that writes past its limit. Ignored, it lets the write
        // fail with an error that the code under test has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 4096 bytes, far below the 65536 bytes written next. An
        // ordinary process cannot raise a hard limit again, which is why only the child sets it.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is 0 when the write reported false, as it should. _exit skips the exit
        // handlers and the stdio buffers inherited from the parent.
        bool written = FileUtils::getInstance()->writeStringToFile(std::string(64 * 1024, 'n'), path);
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a child that exited by itself has an exit code, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as a success";
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(strayFiles(folder, "save.json").empty());
}

// A writer killed at random moments leaves the old or the new file, never a mix of the two.
TEST_F(FileUtilsWriteTest, ACrashMidWriteLeavesTheOldOrTheNewFile)
{
    std::string folder = temp / "crash";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/slot0_save.json";
    // Letter and length both differ, so a mix of the two and a file cut short each match neither
    // version.
    const std::string versions[] = {std::string(256 * 1024, 'A'), std::string(300 * 1024, 'B')};
    // Written before the first child starts, so a kill that lands before any write still finds a
    // whole version.
    ASSERT_TRUE(utils->writeStringToFile(versions[0], path));

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int rounds = 0;
    // At most 40 rounds, and no new one after three seconds, which bounds the test on a slow
    // machine.
    while (rounds < 40 && std::chrono::steady_clock::now() < deadline) {
        const pid_t parent = ::getpid();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tilvan::test::endWithParent(parent);
            for (unsigned i = 0;; ++i)
                FileUtils::getInstance()->writeStringToFile(versions[i % 2], path);
        }
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // The child has been reaped by now, so nothing writes to the file during the read.
        std::string content = readFile(path);
        ASSERT_TRUE(content == versions[0] || content == versions[1])
            << "torn file of " << content.size() << " bytes after round " << rounds;
        ++rounds;
    }
    EXPECT_GT(rounds, 0);
}

// A minimal zip archive with stored (uncompressed) entries; an entry may claim a size it lacks.
std::string zipArchive(const std::vector<std::tuple<std::string, std::string, uint32_t>>& entries)
{
    auto u16 = [](std::string& out, uint16_t v) { out += char(v & 0xff), out += char(v >> 8); };
    // Low half first, each half low byte first: 0x04034b50 goes out as 50 4b 03 04.
    auto u32 = [&](std::string& out, uint32_t v) { u16(out, v & 0xffff), u16(out, v >> 16); };
    std::string body;
    std::string directory;
    for (const auto& [name, content, claimedSize] : entries) {
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
        // Taken before the local header is appended, so it points at that header. For the second
        // entry of the test below it is 30 header bytes + 12 of name + 7 of content = 49.
        uint32_t offset = static_cast<uint32_t>(body.size());
        u32(body, 0x04034b50), u16(body, 10), u16(body, 0), u16(body, 0), u16(body, 0), u16(body, 0);
        // The stored size is the true one and only the unpacked size is the claim: short.bin has 3
        // bytes stored and says 10.
        u32(body, crc), u32(body, static_cast<uint32_t>(content.size())), u32(body, claimedSize);
        u16(body, static_cast<uint16_t>(name.size())), u16(body, 0);
        body += name + content;
        u32(directory, 0x02014b50), u16(directory, 20), u16(directory, 10), u16(directory, 0), u16(directory, 0);
        u16(directory, 0), u16(directory, 0), u32(directory, crc), u32(directory, static_cast<uint32_t>(content.size()));
        u32(directory, claimedSize), u16(directory, static_cast<uint16_t>(name.size())), u16(directory, 0);
        u16(directory, 0), u16(directory, 0), u16(directory, 0), u32(directory, 0), u32(directory, offset);
        directory += name;
    }
    std::string archive = body + directory;
    // The end record counts the entries and gives the directory's size and start. Only archive
    // grows here, so body.size() is still where the directory begins.
    u32(archive, 0x06054b50), u16(archive, 0), u16(archive, 0);
    u16(archive, static_cast<uint16_t>(entries.size())), u16(archive, static_cast<uint16_t>(entries.size()));
    u32(archive, static_cast<uint32_t>(directory.size())), u32(archive, static_cast<uint32_t>(body.size()));
    u16(archive, 0);
    return archive;
}

TEST_F(FileUtilsWriteTest, ZipEntriesAreReadWholeOrNotAtAll)
{
    std::string zip = makeFile(temp / "pack.zip",
                               zipArchive({{"board.tilvan", "1,2,3,4", 7}, {"short.bin", "abc", 10}}));
    struct Case {
        std::string archive;
        std::string entry;
        std::string expected;
    };
    // Names match by exact case, and a short entry, an unknown entry and an archive that cannot be
    // opened all give the same empty result.
    const Case cases[] = {
        {zip, "board.tilvan", "1,2,3,4"},
        {zip, "BOARD.tilvan", ""},
        {zip, "short.bin", ""},
        {zip, "missing", ""},
        {temp / "no.zip", "board.tilvan", ""},
        {"", "board.tilvan", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + " : " + c.entry);
        // Starts at a value no case expects, so a failing call must set the size to 0 itself.
        int64_t size = -5;
        unsigned char* bytes = utils->getFileDataFromZip(c.archive, c.entry, &size);
        EXPECT_EQ(bytes != nullptr, !c.expected.empty());
        EXPECT_EQ(size, static_cast<int64_t>(c.expected.size()));
        if (bytes) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), c.expected);
        }
        std::free(bytes);
    }
}

} // namespace
