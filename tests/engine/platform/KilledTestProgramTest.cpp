// What a test program that is killed mid-run leaves behind: nothing that lasts. The X server it
// started ends with it, and its scratch folder goes as the next test program starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProgram.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchRoot.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using tilvan::test::TempDir;

const char* const kRoleVariable = "TILVAN_TEST_KILLED_PROGRAM_ROLE";
const char* const kReportVariable = "TILVAN_TEST_KILLED_PROGRAM_REPORT";

void writeReport(const std::string& text)
{
    std::ofstream(std::getenv(kReportVariable)) << text;
}

// A test program killed in the middle of its run, started by the tests below: it starts what
// its role names, writes down what it started, and dies by SIGKILL, as under ctest's timeout.
TEST(DISABLED_KilledTestProgram, StartsWhatItsRoleNamesAndIsKilled)
{
    const char* role = std::getenv(kRoleVariable);
    if (role == nullptr)
        GTEST_SKIP() << "started by KilledTestProgramTest only";
    if (std::string(role) == "xvfb") {
        const engine::test::XvfbDisplay::Server server = engine::test::XvfbDisplay::launch();
        writeReport(server.pid > 0 ? std::to_string(server.pid) : "no server: " + server.why);
    } else if (std::string(role) == "scratch") {
        const TempDir dir;
        std::ofstream(dir / "half-written") << "scratch";
        writeReport(dir.str());
        ::raise(SIGKILL);
    }
    ::raise(SIGKILL);
}

class KilledTestProgramTest : public ::testing::Test {
protected:
    // This program started again with `arguments` and `environment`; its exit status. Its own
    // report goes to a file: a run of no tests says "PASSED 0 tests", which ctest would take
    // for this program's own and count the suite as skipped.
    int runSelf(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        const std::string self = fs::read_symlink("/proc/self/exe");
        const pid_t child = tilvan::test::startChildProgram(self, arguments, environment, dir / "child-output");
        int status = -1;
        if (child > 0)
            ::waitpid(child, &status, 0);
        return status;
    }

    // What the killed program in `role` wrote down.
    std::string runKilled(const std::string& role)
    {
        const std::string report = dir / "report";
        const int status = runSelf({"--gtest_filter=DISABLED_KilledTestProgram.*", "--gtest_also_run_disabled_tests"},
                                   {std::string(kRoleVariable) + "=" + role, std::string(kReportVariable) + "=" + report});
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return tilvan::test::readFileBytes(report);
    }

    TempDir dir;
};

TEST_F(KilledTestProgramTest, ItsXServerEndsWithIt)
{
    // The server, orphaned as its parent dies, becomes this process's child, so its end is
    // seen by waiting for it.
    const int wasSubreaper = [] {
        int flag = 0;
        ::prctl(PR_GET_CHILD_SUBREAPER, &flag);
        return flag;
    }();
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string report = runKilled("xvfb");
    const pid_t server = static_cast<pid_t>(std::atoi(report.c_str()));
    if (server <= 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper);
        GTEST_SKIP() << report;
    }
    int status = 0;
    const bool ended = tilvan::test::stepUntil([&] { return ::waitpid(server, &status, WNOHANG) == server; }, [] {});
    if (!ended) {
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper);
    EXPECT_TRUE(ended) << "the X server outlived the program that started it";
}

TEST_F(KilledTestProgramTest, ItsScratchFolderGoesWhenTheNextProgramStarts)
{
    const fs::path left = runKilled("scratch");
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::exists(left / "half-written")) << left;
    const fs::path killedRoot = left.parent_path();
    EXPECT_EQ(killedRoot.parent_path(), fs::temp_directory_path())
        << "scratch goes to the system's temporary folder";

    EXPECT_EQ(runSelf({"--gtest_filter=NoSuchSuite.NoSuchTest"}), 0);
    EXPECT_FALSE(fs::exists(killedRoot)) << "the killed program's folder is left behind";
    EXPECT_TRUE(fs::exists(dir.str())) << "a running program's scratch was taken away";
}

} // namespace
