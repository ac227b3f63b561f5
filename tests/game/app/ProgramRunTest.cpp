#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "tests/support/DamagedInstall.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// The program as a player or a test harness starts it; output is both streams. It is killed
// if the test process dies first (setpriv sets that up, then becomes the program).
ProgramRun runProgram(const std::string& arguments, const std::string& program = TILVAN_EXECUTABLE)
{
    const std::string command = "exec env LP_NUM_THREADS=0 setpriv --pdeathsig KILL " + program + " " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

using tilvan::test::readFileBytes;

// Width and height from the PNG's header chunk.
std::pair<int, int> pngSize(const std::string& png)
{
    if (png.size() < 24 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&png](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

bool sanitizerSpoke(const std::string& output)
{
    return output.find("runtime error") != std::string::npos || output.find("Sanitizer") != std::string::npos;
}

class ProgramRunTest : public ::testing::Test {
protected:
    // Each run keeps its saves and settings in the test's directory, never the user's.
    std::string headless(const std::string& more) const
    {
        return "--headless --data-dir " + dir.str() + "/data " + more;
    }

    tilvan::test::TempDir dir;
};

TEST_F(ProgramRunTest, ScreenshotHasTheRenderSizeAndRepeatsExactly)
{
    const std::string script = dir / "script.txt";
    std::ofstream(script) << "@5 tap 100 200\n@10 key menu\n@20 pad a down\n@21 pad a up\n";
    const std::string common = "--size 390x844 --scale 2 --frames 60 --seed 7 --script " + script;
    ProgramRun first = runProgram(headless(common + " --screenshot " + (dir / "a.png")));
    if (first.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(first.status, 0) << first.output;
    ProgramRun second = runProgram(headless(common + " --screenshot " + (dir / "b.png")));
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string a = readFileBytes(dir / "a.png");
    EXPECT_EQ(pngSize(a), std::make_pair(780, 1688));
    EXPECT_EQ(a, readFileBytes(dir / "b.png"));
}

// The frame-time log has a line for every frame drawn, in order, with the scene on screen.
TEST_F(ProgramRunTest, FrameTimeLogHasALineForEveryFrameWithItsScene)
{
    const std::string log = dir / "frames.tsv";
    ProgramRun run = runProgram(headless("--size 195x422 --scale 1 --frames 40 --frame-times " + log));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups");
    long frame = 0;
    double lastStart = 0;
    std::set<std::string> scenes;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        double start = 0, took = -1, cpu = -1, resident = 0;
        std::string scene, popUps;
        ASSERT_TRUE(fields >> number >> start >> took >> cpu >> resident >> scene >> popUps) << line;
        EXPECT_EQ(popUps, "-") << line;
        EXPECT_EQ(number, ++frame);
        EXPECT_GT(start, lastStart);
        EXPECT_GE(took, 0.0);
        EXPECT_GE(cpu, 0.0);
        EXPECT_GT(resident, 1.0);
        lastStart = start;
        scenes.insert(scene);
    }
    // The last tick ends the run before its frame is drawn.
    EXPECT_GE(frame, 39);
    EXPECT_TRUE(scenes.count("IntroScene")) << line;

    // The script reads the log as the program writes it: the first frame, the worst frames with
    // the scene change they fall on, and every frame over the limit.
    FILE* pipe = ::popen(("python3 " + std::string(TILVAN_SOURCE_DIR) + "/tools/frame_times.py --from IntroScene " +
                          "--over 0 --worst 1 " + log + " 2>&1").c_str(),
                         "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[4096];
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        report.append(buffer, got);
    ASSERT_EQ(::pclose(pipe), 0) << report;
    EXPECT_NE(report.find(std::to_string(frame) + " frames,"), std::string::npos) << report;
    EXPECT_NE(report.find("first IntroScene frame: 1,"), std::string::npos) << report;
    EXPECT_NE(report.find(std::to_string(frame) + " frames over 0 ms (wall)"), std::string::npos) << report;
    EXPECT_NE(report.find("[start -> IntroScene]"), std::string::npos) << report;

    ProgramRun unwritable = runProgram(headless("--frames 1 --frame-times " + (dir / "no/such/dir/f.tsv")));
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.output.find("--frame-times"), std::string::npos) << unwritable.output;
}

// A returning player skips the film with a tap and opens the menu's panel with the back key: the
// log names the pop-up over the menu on the frames it is up, and nothing before.
TEST_F(ProgramRunTest, FrameTimeLogNamesThePopUpsOverTheScene)
{
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
    std::ofstream(dir / "data/slot0_save.json") << R"({"tutorialComplete":true})";
    std::ofstream(dir / "script.txt") << "@2 tap 97 211\n@260 key back\n@320 key back\n";
    const std::string log = dir / "frames.tsv";
    ProgramRun run = runProgram(headless("--size 195x422 --scale 1 --frames 380 --script " + (dir / "script.txt") +
                                         " --cloud-store " + (dir / "cloud.sqlite") + " --frame-times " + log));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    std::set<std::string> before, after, closed;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        double ignored = 0;
        std::string scene, popUps;
        ASSERT_TRUE(fields >> number >> ignored >> ignored >> ignored >> ignored >> scene >> popUps) << line;
        (number < 260 ? before : number < 320 ? after : closed).insert(scene + " " + popUps);
    }
    EXPECT_FALSE(before.count("MenuScene MainMenuPopUp"));
    EXPECT_TRUE(before.count("MenuScene -")) << "the menu was up before the key";
    EXPECT_TRUE(after.count("MenuScene MainMenuPopUp"));
    EXPECT_FALSE(after.count("MenuScene MainMenuPopUp(leaving)"));
    // Popped, the panel slides away before it goes.
    EXPECT_TRUE(closed.count("MenuScene MainMenuPopUp(leaving)"));
    EXPECT_TRUE(closed.count("MenuScene -"));
}

TEST_F(ProgramRunTest, BadOptionsAndScriptsSayWhyAndExitWithTwo)
{
    std::ofstream(dir / "bad.txt") << "@1 tap 1 2\n# fine\n@2 jump 3\n";
    const std::pair<std::string, std::string> cases[] = {
        {"--frames", "--frames needs a value"},
        {"--size 10", "--size 10"},
        {"--wat", "unknown option --wat"},
        {"--headless --script " + (dir / "bad.txt"), "line 3: unknown command jump"},
        {"--headless --script " + (dir / "missing.txt"), "cannot read"},
    };
    for (const auto& [arguments, message] : cases) {
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
}

// A copy of the program away from its build finds no resources unless told where they are,
// and says where it looked.
TEST_F(ProgramRunTest, ResourcesAreFoundAtRunTimeOrTheRunEndsWithThree)
{
    const std::string empty = dir / "empty";
    std::filesystem::create_directories(empty);
    ProgramRun named = runProgram(headless("--frames 1 --resources " + empty));
    EXPECT_EQ(named.status, 3) << named.output;
    EXPECT_NE(named.output.find(empty), std::string::npos) << named.output;

    const std::string moved = dir / "bin/tilvan";
    std::filesystem::create_directories(dir / "bin");
    std::error_code linked;
    std::filesystem::create_hard_link(TILVAN_EXECUTABLE, moved, linked);
    if (linked)
        std::filesystem::copy_file(TILVAN_EXECUTABLE, moved);
    ProgramRun lost = runProgram(headless("--frames 1"), moved);
    EXPECT_EQ(lost.status, 3) << lost.output;
    EXPECT_NE(lost.output.find(dir.str() + "/share/tilvan"), std::string::npos) << lost.output;

    const std::string png = dir / "found.png";
    ProgramRun found = runProgram(headless("--size 195x422 --scale 1 --frames 3 --resources " +
                                           std::string(TILVAN_RESOURCES_DIR) + " --screenshot " + png));
    if (found.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_EQ(pngSize(readFileBytes(png)), std::make_pair(195, 422));
}

// A returning player whose install lost the one white pixel every plain rectangle is drawn
// from, the game pointed at that install: the menu comes, its card starts a classic board, the
// run ends well, and the loss is said once.
TEST_F(ProgramRunTest, AnInstallThatLostAPictureStillTakesAReturningPlayerToABoard)
{
    const std::string resources = dir / "resources";
    tilvan::test::linkResourcesBut(resources, {"textures/1x1.png"});
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
    std::ofstream(dir / "data/slot0_save.json") << R"({"tutorialComplete":true})";
    // Taps skip the film and speed the splash up; the card is in the middle of the window.
    const std::string script = dir / "script.txt";
    std::ofstream(script) << "@2 tap 97 211\n@20 tap 97 211\n@100 tap 97 347\n@106 quit\n";
    const std::string log = dir / "frames.tsv";
    ProgramRun run = runProgram(headless("--size 195x422 --scale 1 --cloud-store " + (dir / "cloud.sqlite") +
                                         " --resources " + resources + " --script " + script +
                                         " --frame-times " + log));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(sanitizerSpoke(run.output)) << run.output;
    std::vector<std::string> scenes;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // The scene is the sixth column; the pop-ups over it follow.
        std::istringstream fields(line);
        std::string scene;
        for (int column = 0; column < 6; ++column)
            std::getline(fields, scene, '\t');
        if (scenes.empty() || scenes.back() != scene)
            scenes.push_back(scene);
    }
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "MenuScene");
    EXPECT_EQ(scenes.back(), "ClassicGameScene");
    const std::string said = "picture \"textures/1x1.png\" not found";
    const std::size_t first = run.output.find(said);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(said, first + 1), std::string::npos) << run.output;
}

// A suite of its own, so the long random run has its own time limit beside the short runs.
class ProgramRandomRunTest : public ProgramRunTest {};

// Taps, drags, keys, pad buttons, resizes and focus changes at random for 5,000 frames: the
// run ends normally and the sanitizers say nothing.
TEST_F(ProgramRandomRunTest, RandomInputRunEndsCleanly)
{
    std::mt19937 random(20240305);
    std::ostringstream script;
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* buttons[] = {"a", "b", "x", "y", "up", "down", "left", "right", "lb", "rb", "lt", "rt", "pause"};
    bool focused = true;
    for (int frame = 1; frame <= 5000; frame += between(1, 12)) {
        switch (between(0, 9)) {
        case 0:
        case 1:
            script << "@" << frame << " tap " << between(-20, 420) << " " << between(-20, 860) << "\n";
            break;
        case 2:
            script << "@" << frame << " down " << between(0, 390) << " " << between(0, 844) << "\n"
                   << "@" << frame + 1 << " move " << between(0, 390) << " " << between(0, 844) << "\n"
                   << "@" << frame + 2 << " up " << between(0, 390) << " " << between(0, 844) << "\n";
            break;
        case 3:
            script << "@" << frame << " key " << (between(0, 1) ? "back" : "menu") << "\n";
            break;
        case 4:
        case 5:
            script << "@" << frame << " pad " << buttons[between(0, 12)] << (between(0, 1) ? " down" : " up") << "\n";
            break;
        case 6:
            script << "@" << frame << " resize " << between(100, 500) << "x" << between(100, 500) << "\n";
            break;
        case 7:
            script << "@" << frame << (focused ? " focus-lost" : " focus-gained") << "\n";
            focused = !focused;
            break;
        default:
            script << "@" << frame << " up " << between(0, 390) << " " << between(0, 844) << "\n";
            break;
        }
    }
    std::ofstream(dir / "random.txt") << script.str();
    ProgramRun run = runProgram(headless("--size 195x422 --scale 1 --frames 5000 --script " + (dir / "random.txt")));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(sanitizerSpoke(run.output)) << run.output;
}

} // namespace
