/*
 * Tests how a finished temporary file takes the place of its target, how temporary names are made,
 * and how leftovers of dead processes are cleared. Each test works on real files in a TempDir of
 * its own and judges the outcome by listing the folder and reading the target back. The pieces
 * share one naming scheme: a temporary is the target's path plus ".tmp-", a process id, a dash and
 * a number, and the clean-up test relies on it to tell whose file is whose.
 */
#include "engine/platform/AtomicFileWriter.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using engine::AtomicFileWriter;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Another writer fills the temporary file; the commit either puts it in the destination's place
// whole or leaves the destination as it was.
TEST(AtomicFileWriterTest, CommitReplacesTheDestinationOrLeavesItAlone)
{
    using OnFailure = AtomicFileWriter::OnFailure;
    struct Case {
        const char* name;
        bool destinationIsFolder;  // a rename onto a folder fails
        bool fillTemporary;
        OnFailure onFailure;
        bool committed;
        int error;                       // errno after a failure
        std::vector<std::string> left;   // what the folder holds afterwards
    };
    // A regular file cannot be renamed onto a folder, which gives EISDIR, and a missing source
    // gives ENOENT. The two folder rows differ in OnFailure alone: Discard deletes the temporary
    // after the failure, Keep leaves it beside the target.
    const std::vector<Case> cases = {
        {"replaced", false, true, OnFailure::Discard, true, 0, {"target"}},
        {"onto-folder-discarded", true, true, OnFailure::Discard, false, EISDIR, {"target"}},
        {"onto-folder-kept", true, true, OnFailure::Keep, false, EISDIR, {"target", "temporary"}},
        {"no-temporary", false, false, OnFailure::Discard, false, ENOENT, {"target"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tilvan::test::TempDir folder;
        const std::string target = folder / "target";
        const std::string temporary = folder / "temporary";
        if (c.destinationIsFolder)
            fs::create_directory(target);
        else
            writeFile(target, "old");
        if (c.fillTemporary)
            writeFile(temporary, "new");

        // Cleared so that a value left by the set-up or an earlier case cannot pass for the one
        // commit reports. It is compared after failures only, as a successful call may leave errno
        // changed.
        errno = 0;
        EXPECT_EQ(AtomicFileWriter::commit(temporary, target, c.onFailure), c.committed);
        if (!c.committed) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(namesIn(folder.str()), c.left);
        if (!c.destinationIsFolder) {
            EXPECT_EQ(readFile(target), c.committed ? "new" : "old");
        }
    }
}

TEST(AtomicFileWriterTest, TemporaryNamesSitBesideTheTargetAndNeverRepeat)
{
    tilvan::test::TempDir folder;
    const std::string target = folder / "bank.zip";
    const std::string first = AtomicFileWriter::temporaryPathFor(target);
    const std::string second = AtomicFileWriter::temporaryPathFor(target);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(fs::path(name).parent_path(), fs::path(target).parent_path());
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the name begins with the target's full path.
        EXPECT_EQ(name.rfind(target, 0), 0u) << name;
    }
}

// Only what a writer that has gone left behind is deleted: not a running writer's file, not
// the target, not another file's temporaries, not names that merely look alike.
TEST(AtomicFileWriterTest, AbandonedTemporariesOfTheTargetAreRemoved)
{
    // A child that exits at once yields the id of a process that has ended. It must also be waited
    // for, because an unreaped child still exists as far as the system is concerned. _exit keeps
    // the child from running the exit handlers it inherited.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);

    tilvan::test::TempDir folder;
    const std::string target = folder / "slot0_save.json";
    const std::vector<std::string> abandoned = {"slot0_save.json.tmp-" + gone + "-0",
                                                "slot0_save.json.tmp-" + gone + "-17"};
    // This process and its parent are both running, so their files stay. The others fail on the
    // name: a different target, no number after the last dash, a letter behind the number, a
    // negative process id, or another suffix altogether.
    const std::vector<std::string> kept = {
        "slot0_save.json",
        "slot0_save.json.tmp-" + std::to_string(::getpid()) + "-3",
        "slot0_save.json.tmp-" + std::to_string(::getppid()) + "-3",
        "slot1_save.json.tmp-" + gone + "-0",
        "slot0_save.json.tmp-" + gone + "-",
        "slot0_save.json.tmp-" + gone + "-1x",
        "slot0_save.json.tmp--5-1",
        "slot0_save.json.unreadable-2024-03-05T14:07:09Z",
    };
    for (const auto& name : abandoned)
        writeFile(folder / name, "partial");
    for (const auto& name : kept)
        writeFile(folder / name, "keep");

    EXPECT_EQ(AtomicFileWriter::removeAbandonedTemporaries(target), 2);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.str()), expected);
}

} // namespace
