#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/Ref.h"
#include "engine/content/Image.h"
#include "engine/platform/FileUtils.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/DamagedInstall.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/GameProcess.h"
#include "tests/support/ReturningPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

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

// A frame that shows a smaller picture whole between bars: the bar pixels that are not opaque
// black, and the pixels of the picture (placed at left, top) that differ from it by more than
// the tolerance in a colour channel.
struct BarredFrame {
    int barPixelsNotBlack = 0;
    int pixelsUnlikeThePicture = 0;
};
// The barred frame and the picture a window of the picture's size shows, read from their
// screenshots, each of the size it must have.
void readBarredFrame(const std::string& framePng, std::pair<int, int> frameSize, const std::string& picturePng,
                     std::pair<int, int> pictureSize, engine::Image& frame, engine::Image& picture)
{
    ASSERT_TRUE(frame.initWithImageFile(framePng));
    ASSERT_TRUE(picture.initWithImageFile(picturePng));
    ASSERT_EQ(std::make_pair(frame.getWidth(), frame.getHeight()), frameSize);
    ASSERT_EQ(std::make_pair(picture.getWidth(), picture.getHeight()), pictureSize);
    ASSERT_EQ(frame.getDataLen(), static_cast<int64_t>(frameSize.first) * frameSize.second * 4);
    ASSERT_EQ(picture.getDataLen(), static_cast<int64_t>(pictureSize.first) * pictureSize.second * 4);
}

BarredFrame compareBarredFrame(const engine::Image& frame, const engine::Image& picture, int left, int top,
                               int tolerance)
{
    BarredFrame result;
    const int width = frame.getWidth();
    for (int y = 0; y < frame.getHeight(); ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = frame.getData() + (static_cast<size_t>(y) * width + x) * 4;
            const int px = x - left;
            const int py = y - top;
            if (px < 0 || py < 0 || px >= picture.getWidth() || py >= picture.getHeight()) {
                result.barPixelsNotBlack += p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 255 ? 1 : 0;
                continue;
            }
            const unsigned char* q = picture.getData() + (static_cast<size_t>(py) * picture.getWidth() + px) * 4;
            result.pixelsUnlikeThePicture += std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                                             std::abs(p[2] - q[2]) > tolerance || std::abs(p[3] - q[3]) > tolerance;
        }
    }
    return result;
}

class ProgramRunTest : public ::testing::Test {
protected:
    // Each run keeps its saves and settings in the test's directory, never the user's.
    std::string headless(const std::string& more) const
    {
        return "--headless --data-dir " + dir.str() + "/data " + more;
    }

    void writeReturningPlayer(const std::string& data, const nlohmann::json& slotMore = nlohmann::json::object()) const
    {
        tilvan::test::writeReturningPlayer(data, slotMore);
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
    EXPECT_EQ(line, "frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups\tdrawn");
    long frame = 0;
    double lastStart = 0;
    std::set<std::string> scenes;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        double start = 0, took = -1, cpu = -1, resident = 0;
        std::string scene, popUps;
        int drawn = -1;
        ASSERT_TRUE(fields >> number >> start >> took >> cpu >> resident >> scene >> popUps >> drawn) << line;
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d+\t\d+\.\d\d\t\d+\.\d{3}\t\d+\.\d{3}\t\d+\.\d\t)"))) << line;
        EXPECT_EQ(popUps, "-") << line;
        EXPECT_TRUE(drawn == 0 || drawn == 1) << line;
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

// A returning player skips the film with a tap and opens the menu's panel with the back key, and
// closes it with the keyboard's Escape, as a window's key event brings it: the log names the
// pop-up over the menu on the frames it is up, and nothing before. The scores'
// overview, opened from the top right corner and closed with B, is named while it is up.
TEST_F(ProgramRunTest, FrameTimeLogNamesThePopUpsOverTheScene)
{
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
    std::ofstream(dir / "data/slot0_save.json") << R"({"tutorialComplete":true})";
    std::ofstream(dir / "script.txt") << "@2 tap 97 211\n@260 key back\n@320 keyboard Escape down\n"
                                         "@321 keyboard Escape up\n"
                                         "@380 tap 183 14\n@430 pad b down\n@431 pad b up\n";
    const std::string log = dir / "frames.tsv";
    ProgramRun run = runProgram(headless("--size 195x422 --scale 1 --frames 460 --script " + (dir / "script.txt") +
                                         " --cloud-store " + (dir / "cloud.sqlite") + " --frame-times " + log));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    const long spells[] = {260, 320, 380, 430};
    std::set<std::string> seen[std::size(spells) + 1];
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        double ignored = 0;
        std::string scene, popUps;
        ASSERT_TRUE(fields >> number >> ignored >> ignored >> ignored >> ignored >> scene >> popUps) << line;
        seen[std::upper_bound(std::begin(spells), std::end(spells), number) - std::begin(spells)].insert(scene + " " +
                                                                                                       popUps);
    }
    const auto& [before, after, closed, overview, gone] = seen;
    EXPECT_FALSE(before.count("MenuScene MainMenuPopUp"));
    EXPECT_TRUE(before.count("MenuScene -")) << "the menu was up before the key";
    EXPECT_TRUE(after.count("MenuScene MainMenuPopUp"));
    EXPECT_FALSE(after.count("MenuScene MainMenuPopUp(leaving)"));
    // Popped, the panel slides away before it goes.
    EXPECT_TRUE(closed.count("MenuScene MainMenuPopUp(leaving)"));
    EXPECT_TRUE(closed.count("MenuScene -"));
    EXPECT_EQ(overview, std::set<std::string>{"MenuScene GameCenterView"});
    EXPECT_EQ(gone, std::set<std::string>{"MenuScene -"});
}

TEST_F(ProgramRunTest, BadOptionsAndScriptsSayWhyAndExitWithTwo)
{
    std::ofstream(dir / "bad.txt") << "@1 tap 1 2\n# fine\n@2 jump 3\n";
    std::ofstream(dir / "badkey.txt") << "@1 keyboard Return down\n@2 keyboard Nokey down\n";
    std::ofstream(dir / "badpress.txt") << "@1 keyboard Up sideways\n";
    const std::pair<std::string, std::string> cases[] = {
        {"--frames", "--frames needs a value"},
        {"--size 10", "--size 10"},
        {"--wat", "unknown option --wat"},
        {"--mode menu", "--mode menu: expected explore or puzzle"},
        {"--headless --script " + (dir / "bad.txt"), "line 3: unknown command jump"},
        {"--headless --script " + (dir / "missing.txt"), "cannot read"},
        {"--headless --script " + (dir / "badkey.txt"), "line 2: unknown key Nokey"},
        {"--headless --script " + (dir / "badpress.txt"), "line 1: keyboard Up takes down or up"},
    };
    for (const auto& [arguments, message] : cases) {
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
    ProgramRun version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("tilvan ") + TILVAN_VERSION + "\n");
}

// Started for a window where no display can show one (a text console, a shell over SSH), the
// game says what it tried and ends with 1, rather than running on unseen; a driver the player
// names that shows no window is refused the same way, and a display it can reach it uses. A run
// that did start ends after its frames, so a wrong outcome fails rather than hangs.
TEST_F(ProgramRunTest, AWindowWithNoDisplayToShowItEndsTheRunWithOne)
{
    const std::string run = "--data-dir " + (dir / "data") + " --cloud-store " + (dir / "cloud.sqlite") +
                            " --size 195x422 --scale 1 --frames 30";
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    const std::pair<std::string, std::string> cases[] = {
        {noDisplay + "-u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
         "DISPLAY unset, WAYLAND_DISPLAY unset, SDL_VIDEODRIVER unset"},
        {noDisplay + "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen", "SDL_VIDEODRIVER=offscreen"},
    };
    for (const auto& [environment, said] : cases) {
        SCOPED_TRACE(environment);
        const ProgramRun unseen = runProgram(run, environment + " " + TILVAN_EXECUTABLE);
        EXPECT_EQ(unseen.status, 1) << unseen.output;
        EXPECT_NE(unseen.output.find("no display to open a window on"), std::string::npos) << unseen.output;
        EXPECT_NE(unseen.output.find(said), std::string::npos) << unseen.output;
        EXPECT_NE(unseen.output.find("--headless runs without a window"), std::string::npos) << unseen.output;
        EXPECT_FALSE(sanitizerSpoke(unseen.output)) << unseen.output;
    }

    const engine::test::XvfbDisplay::Server server = engine::test::XvfbDisplay::launch();
    if (server.pid < 0)
        GTEST_SKIP() << server.why;
    // SDL unloads the X libraries it opened before the leak check, which then cannot name what
    // they kept; the leak check has no part in this run.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    const ProgramRun seen = runProgram(run, "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy DISPLAY=" +
                                                server.display + " ASAN_OPTIONS=" + noLeakCheck + " " +
                                                TILVAN_EXECUTABLE);
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);
    if (seen.output.find("could not start") != std::string::npos &&
        seen.output.find("no display") == std::string::npos)
        GTEST_SKIP() << "no GL ES 3 window on Xvfb: " << seen.output;
    EXPECT_EQ(seen.status, 0) << seen.output;
}

// SIGTERM (a session ending, `timeout`, a service manager) or SIGINT (Ctrl+C) ends a headless run
// as closing the window ends the game: it saves, then ends with 0, long before its frames are done
// (a still menu runs some ten thousand a second, undrawn: these would take hours).
TEST_F(ProgramRunTest, ASignalEndsAHeadlessRunWhichSavesFirst)
{
    const std::string data = dir / "data";
    const std::string slot = data + "/slot0_save.json";
    const std::string log = dir / "frames.tsv";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        writeReturningPlayer(data);
        const std::string written = readFileBytes(slot);
        std::filesystem::remove(log);
        tilvan::test::GameProcess game(TILVAN_EXECUTABLE,
                                       {"--headless", "--data-dir", data, "--cloud-store", dir / "cloud.sqlite",
                                        "--size", "195x422", "--scale", "1", "--frames", "100000000", "--frame-times",
                                        log},
                                       {"LP_NUM_THREADS=0"}, dir / "output.txt");
        const bool atMenu = tilvan::test::waitFor(game, [&] { return readFileBytes(log).find("MenuScene") != std::string::npos; });
        if (game.output().find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_TRUE(atMenu) << game.output();
        ASSERT_EQ(readFileBytes(slot), written) << "saved before the signal: the test cannot tell the close's save";
        ::kill(game.pid(), signal);
        ASSERT_TRUE(tilvan::test::waitFor(game, [&] { return !game.running(); })) << "still running: " << game.output();
        EXPECT_EQ(game.wait(), 0) << game.output();
        EXPECT_NE(readFileBytes(slot), written) << "the run ended without saving";
        const nlohmann::json saved = nlohmann::json::parse(readFileBytes(slot), nullptr, false);
        EXPECT_EQ(saved.value("tutorialComplete", false), true) << saved.dump();
    }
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

    // A resources folder whose label face is gone, or is a link to a font the system lost, has
    // no screen to show: the run says which file and where, before anything opens.
    struct LostFace {
        const char* name;
        const char* danglingTo;
    };
    for (const LostFace& face : {LostFace{"Ubuntu-Bold.ttf", nullptr},
                                 LostFace{"Ubuntu-LightItalic.ttf", "/nonexistent/Roboto-LightItalic.ttf"}}) {
        const std::string resources = dir / (std::string("without-") + face.name);
        tilvan::test::linkResourcesBut(resources, {face.name});
        if (face.danglingTo != nullptr)
            std::filesystem::create_symlink(face.danglingTo, resources + "/" + face.name);
        const ProgramRun faceless = runProgram(headless("--frames 1 --resources " + resources));
        EXPECT_EQ(faceless.status, 3) << faceless.output;
        EXPECT_NE(faceless.output.find(resources + "/" + face.name), std::string::npos) << faceless.output;
        if (face.danglingTo != nullptr) {
            EXPECT_NE(faceless.output.find(face.danglingTo), std::string::npos) << faceless.output;
        }
        EXPECT_FALSE(sanitizerSpoke(faceless.output)) << faceless.output;
    }

    const std::string png = dir / "found.png";
    ProgramRun found = runProgram(headless("--size 195x422 --scale 1 --frames 3 --resources " +
                                           std::string(TILVAN_RESOURCES_DIR) + " --screenshot " + png));
    if (found.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_EQ(pngSize(readFileBytes(png)), std::make_pair(195, 422));
}

// One column of a frame-time log (5 the scene, 6 the pop-ups) at each frame.
std::map<int, std::string> readFrameColumn(const std::string& log, int column)
{
    std::map<int, std::string> values;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> columns;
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        if (static_cast<int>(columns.size()) > column)
            values[std::stoi(columns.front())] = columns[static_cast<std::size_t>(column)];
    }
    return values;
}

// The scene on screen at each frame of a frame-time log.
std::map<int, std::string> readFrameScenes(const std::string& log)
{
    return readFrameColumn(log, 5);
}

// A frame that would show what is on show is left undrawn, and every frame shows the very
// picture the full renderer draws: with --frame-checksums each frame about to be left undrawn is
// read back, drawn all the same and read back again, and the log says "mismatch" where the two
// differ. Through a first start's film with the window resized twice during it, its splash and
// the first lesson, and through a returning player's menu with its panel opened and closed and
// the scores' overview over it, which left still draws nothing once its rows are in (it was
// drawn every frame: its list's clip ran code the frame's record could not follow); both roads
// leave frames undrawn and draw others. With --draw-every-frame every frame is drawn.
TEST_F(ProgramRunTest, UndrawnFramesShowWhatTheFullRendererDraws)
{
    struct Road {
        const char* name;
        bool returning;
        const char* script;
        int frames;
        const char* extra;
        // A pop-up left still while it is up, whose frames after its first few are undrawn.
        const char* stillPopUp = nullptr;
    };
    const Road roads[] = {
        {"first", false, "@40 resize 240x422\n@120 resize 195x422\n@330 tap 97 300\n@360 down 60 250\n"
                         "@366 move 120 250\n@372 up 120 250\n", 420, ""},
        {"returning", true, "@2 tap 97 211\n@260 key back\n@320 keyboard Escape down\n@321 keyboard Escape up\n"
                            "@380 tap 183 14\n@430 pad b down\n@431 pad b up\n", 480, "", "GameCenterView"},
        {"every", true, "@2 tap 97 211\n", 260, " --draw-every-frame"},
        // A classic board, clipped through the stencil, with a row slid and then left alone.
        {"board", true, "@2 tap 97 211\n@140 tap 97 347\n@300 down 30 215\n@303 move 70 215\n@306 move 115 215\n"
                        "@309 move 145 215\n@312 up 145 215\n", 560, ""},
    };
    for (const Road& road : roads) {
        const std::string script = dir / (std::string(road.name) + ".txt");
        std::ofstream(script) << road.script;
        const std::string data = dir / road.name;
        if (road.returning)
            writeReturningPlayer(data);
        const std::string log = data + ".tsv";
        const ProgramRun run = runProgram("--headless --data-dir " + data + " --cloud-store " + data +
                                          ".sqlite --size 195x422 --scale 1 --seed 7 --frames " +
                                          std::to_string(road.frames) + " --script " + script +
                                          " --frame-checksums --frame-times " + log + road.extra);
        if (run.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_EQ(run.status, 0) << run.output;

        const std::map<int, std::string> pictures = readFrameColumn(log, 8);
        const std::map<int, std::string> drawn = readFrameColumn(log, 7);
        const std::map<int, std::string> scenes = readFrameScenes(log);
        ASSERT_GE(pictures.size(), static_cast<std::size_t>(road.frames - 1)) << road.name;
        for (const auto& [frame, picture] : pictures) {
            EXPECT_NE(picture, "mismatch") << road.name << ": frame " << frame << " (" << scenes.at(frame)
                                           << ") was left undrawn, yet drawing it gives another picture";
            EXPECT_EQ(picture.size(), 16u) << road.name << ": frame " << frame << " read back nothing";
        }
        const auto count = [&drawn](const std::string& value) {
            return std::count_if(drawn.begin(), drawn.end(), [&](const auto& entry) { return entry.second == value; });
        };
        if (road.stillPopUp != nullptr) {
            const std::map<int, std::string> popups = readFrameColumn(log, 6);
            int up = 0;
            for (const auto& [frame, shown] : popups) {
                if (shown != road.stillPopUp || ++up <= 5)
                    continue;
                EXPECT_EQ(drawn.at(frame), "0") << road.name << ": frame " << frame << " drawn under a still "
                                                << road.stillPopUp;
            }
            EXPECT_GT(up, 30) << road.name << ": " << road.stillPopUp << " never stayed up";
        }
        if (std::string(road.extra).empty()) {
            EXPECT_GT(count("0"), 0) << road.name << ": no frame was left undrawn";
            EXPECT_GT(count("1"), 0) << road.name;
        } else {
            EXPECT_EQ(count("1"), static_cast<long>(drawn.size())) << road.name;
        }
    }
}

// Launched by the desktop entry's actions, a returning player's start-up road ends in the
// mode's chooser instead of the menu, and backing out of the chooser reaches the menu: twice
// back for the explore episodes (the pack pager, then the menu under it), back and the home
// row of the puzzle menu for the puzzle packs. The film is tapped away, so the road takes as
// many frames on any machine (the chooser is up from frame 194).
class LaunchModeRunTest : public ProgramRunTest {};

TEST_F(LaunchModeRunTest, OpensItsChooserAndBackLeadsToTheMenu)
{
    struct Case {
        const char* mode;
        const char* chooser;
        const char* wayBack;
    };
    const Case cases[] = {
        {"explore", "VentureSelectScene", "@230 key back\n@270 key back\n"},
        {"puzzle", "PuzzleGameScene", "@230 key back\n@270 tap 97 202\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string data = dir / (std::string("data-") + c.mode);
        writeReturningPlayer(data);
        const std::string script = dir / (std::string(c.mode) + ".txt");
        std::ofstream(script) << "@5 tap 97 211\n" << c.wayBack;
        const std::string log = dir / (std::string(c.mode) + ".tsv");
        const ProgramRun run = runProgram("--headless --mode " + std::string(c.mode) + " --data-dir " + data +
                                          " --cloud-store " + (dir / "cloud.sqlite") +
                                          " --size 195x422 --scale 1 --frames 320 --frame-times " + log +
                                          " --script " + script);
        if (run.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_EQ(run.status, 0) << run.output;
        const std::map<int, std::string> scenes = readFrameScenes(log);
        ASSERT_GE(scenes.size(), 319u);
        for (const auto& [frame, scene] : scenes)
            ASSERT_TRUE(frame >= 230 || scene.find("MenuScene") == std::string::npos) << "menu at frame " << frame;
        EXPECT_EQ(scenes.at(229), c.chooser);
        EXPECT_EQ(scenes.rbegin()->second, "MenuScene");
    }
}

// A child that keeps one CPU busy for as long as it lives; it dies with the test process.
class CpuBurner {
public:
    explicit CpuBurner(int cpu)
    {
        _pid = ::fork();
        if (_pid != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(0, sizeof(one), &one);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    ~CpuBurner()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    CpuBurner(const CpuBurner&) = delete;
    CpuBurner& operator=(const CpuBurner&) = delete;
    bool running() const { return _pid > 0; }

private:
    pid_t _pid = -1;
};

// The last CPU this process may run on.
int lastAllowedCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 0;
    for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    return 0;
}

// Plays `play(name, program)` once on a quiet machine ("quiet") and once on a single CPU that a
// busy child shares ("loaded"); the first of each result is its ProgramRun.
template <typename Play>
auto playQuietAndLoaded(const Play& play)
{
    auto quiet = play("quiet", TILVAN_EXECUTABLE);
    const int cpu = lastAllowedCpu();
    CpuBurner burner(cpu);
    EXPECT_TRUE(burner.running());
    auto loaded = play("loaded", "taskset -c " + std::to_string(cpu) + " " + TILVAN_EXECUTABLE);
    return std::make_pair(std::move(quiet), std::move(loaded));
}

// A first start's film cannot be skipped. The film keeps to the fixed step, so a first start
// on a quiet machine and one sharing a single CPU with a busy child show the same scene on every
// frame, the splash after the film included; the film used to run as fast as it decoded, and the
// loaded run did not leave it at all in as many frames.
TEST_F(ProgramRunTest, AFirstStartsFilmEndsOnTheSameFrameOnALoadedMachine)
{
    const auto firstStart = [this](const std::string& name, const std::string& program) {
        const std::string log = dir / (name + ".tsv");
        const ProgramRun run = runProgram("--headless --data-dir " + (dir / name) + " --cloud-store " +
                                              (dir / (name + ".sqlite")) +
                                              " --size 195x422 --scale 1 --frames 200 --seed 7 --frame-times " + log,
                                          program);
        return std::make_pair(run, readFrameScenes(log));
    };
    const auto [quietRun, loadedRun] = playQuietAndLoaded(firstStart);
    const auto& [quiet, quietScenes] = quietRun;
    const auto& [loaded, loadedScenes] = loadedRun;
    if (quiet.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    ASSERT_GE(quietScenes.size(), 199u);
    EXPECT_EQ(quietScenes.begin()->second, "IntroScene");
    EXPECT_EQ(quietScenes.rbegin()->second, "KelvorSplashScene") << "the film never ended";
    EXPECT_EQ(loadedScenes, quietScenes);
}

// A returning player opens Game Center from the menu's corner button, closes it, and plays the
// start of a tempo run, once on a quiet machine and once sharing a single CPU with a busy child:
// every frame shows the same picture. Game Center's rows come on the frame that asked for them
// however long its worker takes, and the tempo run's top line and beat follow the music mixed at
// the run's own step. Before, the rows came whenever the worker ended and the music played by
// the wall clock, and the two runs' pictures parted in both.
TEST_F(ProgramRunTest, GameCenterAndATempoRunShowTheSameFramesOnALoadedMachine)
{
    const std::string script = dir / "gamecenter-tempo.txt";
    // The film and the maker's splash tapped away, the menu is up at frame 88, the run from 192;
    // its top line pulses on the music's start beats from then on.
    std::ofstream(script) << "@2 tap 97 211\n@20 tap 97 211\n@91 tap 180 14\n@101 pad b down\n@102 pad b up\n"
                             "@107 tap 97 347\n@135 tap 97 335\n@159 tap 97 302\n@192 tap 97 319\n";
    const auto play = [this, &script](const std::string& name, const std::string& program) {
        const std::string data = dir / name;
        // Ranked far enough for tempo, whose card the menu opens on.
        writeReturningPlayer(data, {{"rank", 3}, {"lastModeSelected", 7}});
        const std::string log = dir / (name + ".tsv");
        const ProgramRun run = runProgram("--headless --data-dir " + data + " --cloud-store " + data +
                                              ".sqlite --size 195x422 --scale 1 --seed 7 --frames 260 --script " +
                                              script + " --frame-checksums --frame-times " + log,
                                          program);
        return std::make_tuple(run, readFrameColumn(log, 8), readFrameColumn(log, 6), readFrameScenes(log));
    };
    const auto [quietRun, loadedRun] = playQuietAndLoaded(play);
    const auto& [quiet, quietPictures, quietPopUps, quietScenes] = quietRun;
    const auto& [loaded, loadedPictures, loadedPopUps, loadedScenes] = loadedRun;
    if (quiet.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    ASSERT_EQ(loaded.status, 0) << loaded.output;

    ASSERT_GE(quietPictures.size(), 259u);
    EXPECT_EQ(quietPopUps.at(95), "GameCenterView");
    EXPECT_EQ(quietScenes.rbegin()->second, "TimeAttackGameScene");
    EXPECT_EQ(loadedScenes, quietScenes);
    EXPECT_EQ(loadedPopUps, quietPopUps);
    int parted = 0;
    for (const auto& [frame, picture] : quietPictures) {
        const auto other = loadedPictures.find(frame);
        if (other != loadedPictures.end() && other->second == picture)
            continue;
        if (++parted <= 5)
            ADD_FAILURE() << "frame " << frame << " (" << quietScenes.at(frame) << ", " << quietPopUps.at(frame)
                          << "): " << picture << " quiet, "
                          << (other != loadedPictures.end() ? other->second : "none") << " loaded";
    }
    EXPECT_EQ(parted, 0) << "frames whose pictures differ";
}

// The game as a player installs it: `cmake --install` into a prefix of the test's own, the
// installed program started from another folder, so that its resources can only come from the
// prefix, and the desktop's own tools reading its desktop entry and AppStream data.
class InstalledGameTest : public ProgramRunTest {
protected:
    static std::string unzipped(const std::string& path) { return runProgram("-dc " + path, "gzip").output; }

    // `cmake --install` writes the list of what it installed into the build folder: a list of a
    // prefix the test removes must not stay there for the next uninstall to read. The build
    // folder gets back what it had: its own list, or none.
    class KeptInstallManifest {
    public:
        KeptInstallManifest() : had(std::filesystem::exists(path)), before(had ? readFileBytes(path) : "") {}
        ~KeptInstallManifest()
        {
            if (had)
                std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
            else
                std::filesystem::remove(path);
        }
        KeptInstallManifest(const KeptInstallManifest&) = delete;
        KeptInstallManifest& operator=(const KeptInstallManifest&) = delete;

    private:
        const std::string path = std::string(TILVAN_BUILD_DIR) + "/install_manifest.txt";
        const bool had;
        const std::string before;
    };
};

// How many colours a decoded picture has, up to `enough`.
int countColours(const std::string& png, std::size_t enough)
{
    auto* picture = new engine::Image();
    std::set<std::uint32_t> colours;
    if (picture->initWithImageFile(png) && picture->getPixelFormat() == engine::backend::PixelFormat::RGBA8888) {
        const unsigned char* pixel = picture->getData();
        const std::size_t count = static_cast<std::size_t>(picture->getWidth()) * picture->getHeight();
        for (std::size_t i = 0; i < count && colours.size() < enough; ++i, pixel += 4)
            colours.insert(static_cast<std::uint32_t>(pixel[0]) << 16 | pixel[1] << 8 | pixel[2]);
    }
    picture->release();
    return static_cast<int>(colours.size());
}

// The screen shows every pixel opaque, whatever blending left in the drawable's alpha: a
// screenshot, by the script's `shot` or by --screenshot, is as opaque as the screen, the menu's
// translucent panel and shadows included, and has its colours.
TEST_F(ProgramRunTest, ScreenshotsAreOpaqueAsTheScreenShowsThem)
{
    writeReturningPlayer(dir / "data");
    const std::string script = dir / "shots.txt";
    std::ofstream(script) << "@5 tap 97 211\n@200 shot " << (dir / "menu.png") << "\n@210 tap 19 16\n";
    const ProgramRun run = runProgram(headless("--cloud-store " + (dir / "cloud.sqlite") +
                                               " --size 195x422 --scale 1 --frames 300 --script " + script +
                                               " --screenshot " + (dir / "panel.png")));
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"menu.png", "panel.png"}) {
        SCOPED_TRACE(name);
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(dir / name));
        ASSERT_EQ(shot.getPixelFormat(), engine::backend::PixelFormat::RGBA8888);
        ASSERT_EQ(std::make_pair(shot.getWidth(), shot.getHeight()), std::make_pair(195, 422));
        const unsigned char* pixel = shot.getData();
        int seeThrough = 0;
        for (int i = 0; i < shot.getWidth() * shot.getHeight(); ++i, pixel += 4)
            seeThrough += pixel[3] != 255 ? 1 : 0;
        EXPECT_EQ(seeThrough, 0);
        EXPECT_GT(countColours(dir / name, 64), 32) << "a picture, not a blank";
    }
}

TEST_F(InstalledGameTest, RunsFromItsPrefixAndTheDesktopReadsItsEntry)
{
    // The prefix as the player typed it is reached through a link, two folders shallower than
    // where it really is: links counted from the typed path would miss.
    // It is the home folder's ~/.local, as a player without root installs it, where
    // share/tilvan is also the folder the game keeps its saves in.
    std::filesystem::create_directories(dir / "real/x/y");
    std::filesystem::create_directory_symlink(dir / "real/x/y", dir / "linked");
    const std::string home = dir / "linked/home";
    const std::string prefix = home + "/.local";
    const std::string tools = std::string(TILVAN_SOURCE_DIR) + "/tools/";
    const KeptInstallManifest manifest;
    const std::string installer = "env CMAKE=" + std::string(TILVAN_CMAKE_COMMAND) + " sh " + tools + "install-game.sh";
    const ProgramRun install = runProgram(std::string(TILVAN_BUILD_DIR) + " " + prefix, installer);
    ASSERT_EQ(install.status, 0) << install.output;

    const std::string id = TILVAN_APP_ID;
    std::vector<std::string> files = {"bin/tilvan",
                                      "share/tilvan/en.lproj/localization.json",
                                      "share/tilvan/tilvan-icon.png",
                                      "share/tilvan/Ubuntu-Bold.ttf",
                                      "share/applications/" + id + ".desktop",
                                      "share/metainfo/" + id + ".metainfo.xml",
                                      "share/icons/hicolor/scalable/apps/" + id + ".svg",
                                      "share/icons/hicolor/symbolic/apps/" + id + "-symbolic.svg",
                                      "share/man/man6/tilvan.6.gz",
                                      "share/doc/tilvan/copyright",
                                      "share/doc/tilvan/LICENSES",
                                      "share/doc/tilvan/changelog.gz"};
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string icon = "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                 "/apps/" + id + ".png";
        files.push_back(icon);
        EXPECT_EQ(pngSize(readFileBytes(prefix + "/" + icon)), std::make_pair(size, size)) << icon;
    }
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;
    // The label faces are Debian's, linked rather than copied.
    EXPECT_TRUE(std::filesystem::is_symlink(prefix + "/share/tilvan/Ubuntu-Bold.ttf"));

    // Started from elsewhere, as a desktop starts it, to the menu; the first frame with the
    // menu on screen has the menu's picture, not one colour. The returning player taps the
    // film away, so the road to the menu takes as many frames on any machine (about 200).
    const std::string elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    writeReturningPlayer(dir / "data");
    constexpr int kFirstShot = 170;
    constexpr int kLastFrame = 260;
    std::ostringstream script;
    script << "@5 tap 97 211\n";
    for (int frame = kFirstShot; frame <= kLastFrame; ++frame)
        script << "@" << frame << " shot " << (dir / ("shot-" + std::to_string(frame) + ".png")) << "\n";
    std::ofstream(dir / "road.txt") << script.str();
    const ProgramRun run = runProgram(
        "--headless --data-dir " + (dir / "data") + " --cloud-store " + (dir / "cloud.sqlite") +
            " --size 195x422 --scale 1 --frames " + std::to_string(kLastFrame) + " --frame-times " +
            (dir / "frames.tsv") + " --script " + (dir / "road.txt"),
        "env -C " + elsewhere + " " + prefix + "/bin/tilvan");
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    const std::map<int, std::string> scenes = readFrameScenes(dir / "frames.tsv");
    const auto menu = std::find_if(scenes.begin(), scenes.end(), [](const auto& row) { return row.second == "MenuScene"; });
    ASSERT_NE(menu, scenes.end()) << "no menu in " << kLastFrame << " frames";
    ASSERT_GE(menu->first, kFirstShot);
    EXPECT_GE(countColours(dir / ("shot-" + std::to_string(menu->first) + ".png"), 16), 16) << "frame " << menu->first;
    // The shots of the fade into the menu are the fade's own frames: taken while the transition
    // had the event dispatcher off, they used to wait and all show the menu's first frame.
    const std::string menuShot = readFileBytes(dir / ("shot-" + std::to_string(menu->first) + ".png"));
    int fadeShots = 0;
    for (const auto& [frame, scene] : scenes) {
        if (frame < kFirstShot || scene.rfind("TransitionFade>", 0) != 0)
            continue;
        ++fadeShots;
        EXPECT_NE(readFileBytes(dir / ("shot-" + std::to_string(frame) + ".png")), menuShot) << "frame " << frame;
    }
    EXPECT_GE(fadeShots, 2);

    // The entry and its actions start the installed program by its path: a desktop leaves out
    // an entry whose program is not on its PATH, and the prefix's bin/ seldom is.
    const std::string desktop = prefix + "/share/applications/" + id + ".desktop";
    std::ifstream entryLines(desktop);
    int execs = 0;
    for (std::string line; std::getline(entryLines, line);) {
        if (line.rfind("Exec=", 0) != 0)
            continue;
        ++execs;
        const std::string command = line.substr(5);
        EXPECT_EQ(command.rfind(prefix + "/bin/tilvan", 0), 0u) << line;
        if (execs == 1) {
            const ProgramRun started = runProgram("--version", "env -i PATH=/usr/bin:/bin " + command);
            EXPECT_EQ(started.output, std::string("tilvan ") + TILVAN_VERSION + "\n");
        }
    }
    EXPECT_EQ(execs, 3);
    const std::string metainfo = prefix + "/share/metainfo/" + id + ".metainfo.xml";

    // The newest release the metadata and the package's changelog name is the program's version.
    const std::string version = TILVAN_VERSION;
    EXPECT_NE(readFileBytes(metainfo).find("<release version=\"" + version + "\""), std::string::npos);
    const std::string changelog = unzipped(prefix + "/share/doc/tilvan/changelog.gz");
    EXPECT_EQ(changelog.rfind("tilvan (" + version + ")", 0), 0u);
    // The metadata's releases are the changelog's entries, in its order.
    const auto versionsOf = [](const std::string& text, const std::regex& pattern) {
        std::vector<std::string> versions;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
            versions.push_back((*it)[1].str());
        return versions;
    };
    const auto released = versionsOf(readFileBytes(metainfo), std::regex(R"re(<release version="([^"]+)")re"));
    EXPECT_EQ(released, versionsOf(changelog, std::regex(R"re((?:^|\n)tilvan \(([^)]+)\))re")));
    EXPECT_FALSE(released.empty());
    const std::string manual = unzipped(prefix + "/share/man/man6/tilvan.6.gz");
    EXPECT_NE(manual.find("\\-\\-mode"), std::string::npos);
    for (const char* section : {".SH CONTROLS\n", ".SH \"EXIT STATUS\"\n.TP\n0\n", ".SH FILES\n", ".SH \"SEE ALSO\"\n"})
        EXPECT_NE(manual.find(section), std::string::npos) << section << " in\n" << manual;
    // The same page is the packaged game's, whose player has nothing to build.
    EXPECT_EQ(manual.find("make install"), std::string::npos) << manual;

    // The player runs it as a desktop does, with the saves where the game keeps them by
    // itself: the home folder's ~/.local/share/tilvan, the installed resources' own folder.
    const ProgramRun played = runProgram("--headless --size 195x422 --scale 1 --frames 60",
                                         "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + home + " " + prefix +
                                             "/bin/tilvan");
    ASSERT_EQ(played.status, 0) << played.output;
    const std::string saves = prefix + "/share/tilvan/";
    std::map<std::string, std::string> kept;
    for (const char* name : {"local_save.json", "cloud-store.sqlite"}) {
        ASSERT_TRUE(std::filesystem::exists(saves + name)) << name << " was not saved in " << saves;
        kept[name] = readFileBytes(saves + name);
    }
    // An upgrade drops what the earlier version installed and this one does not, found in the
    // earlier record, and nothing it did not install.
    const std::string dropped = saves + "dropped-by-this-version.png";
    std::ofstream(dropped) << "an earlier version's picture";
    std::ofstream(prefix + "/share/doc/tilvan/install_manifest.txt", std::ios::app) << "\n" << dropped << "\n";
    const ProgramRun upgrade = runProgram(std::string(TILVAN_BUILD_DIR) + " " + prefix, installer);
    ASSERT_EQ(upgrade.status, 0) << upgrade.output;
    EXPECT_FALSE(std::filesystem::exists(dropped));
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;

    // Undone from the record the install keeps in the prefix, with no build folder named: every
    // installed file is gone, the saves are as they were, and of the folders the install made
    // only share/tilvan, which holds the saves, is left, and the share/ it is in.
    std::set<std::string> installed;
    std::ifstream record(prefix + "/share/doc/tilvan/install_manifest.txt");
    for (std::string line; std::getline(record, line);)
        installed.insert(line);
    ASSERT_GT(installed.size(), files.size());
    const ProgramRun uninstall = runProgram(prefix, "sh " + tools + "uninstall-game.sh");
    EXPECT_EQ(uninstall.status, 0) << uninstall.output;
    for (const std::string& file : installed)
        EXPECT_FALSE(std::filesystem::is_symlink(file) || std::filesystem::exists(file)) << file;
    for (const auto& [name, bytes] : kept)
        EXPECT_EQ(readFileBytes(saves + name), bytes) << name;
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
        if (entry.is_directory())
            folders.insert(std::filesystem::relative(entry.path(), prefix).string());
    }
    EXPECT_EQ(folders, (std::set<std::string>{"share", "share/tilvan"}));
}

// The locale a desktop and a software centre look a language of the game up by: a POSIX
// locale, which has no place for a script, so Chinese goes by the region that writes it.
std::string posixLocale(const std::string& code)
{
    if (code == "zh-Hans")
        return "zh_CN";
    if (code == "zh-Hant")
        return "zh_TW";
    std::string locale = code;
    std::replace(locale.begin(), locale.end(), '-', '_');
    return locale;
}

// A desktop entry's values by group and key ("Comment[de]").
using DesktopEntry = std::map<std::string, std::map<std::string, std::string>>;

DesktopEntry readDesktopEntry(const std::string& path)
{
    DesktopEntry entry;
    std::ifstream in(path);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']')
            group = line.substr(1, line.size() - 2);
        else if (const size_t equals = line.find('='); equals != std::string::npos)
            entry[group][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entry;
}

// How many of the AppStream data's elements each locale has, by element ("" for the untranslated
// ones): `<summary>` and the paragraphs and items of the component's own description.
std::map<std::string, std::map<std::string, int>> countLocalisedElements(const std::string& xml)
{
    const size_t releases = xml.find("<releases>");
    const std::string component = xml.substr(0, releases);
    std::map<std::string, std::map<std::string, int>> counts;
    static const std::regex element(R"re(<(summary|p|li)( xml:lang="([^"]*)")?>)re");
    for (auto it = std::sregex_iterator(component.begin(), component.end(), element); it != std::sregex_iterator(); ++it)
        ++counts[(*it)[3].str()][(*it)[1].str()];
    return counts;
}

// A text without its first letter, UTF-8 aware: a menu item capitalises the game's lower-case
// mode name.
std::string afterFirstLetter(const std::string& text)
{
    size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(std::min(length, text.size()));
}

// Every language the game ships finds its own texts in the application menu and the software
// centre: the entry's tooltip, kind, keywords and action names, and the AppStream summary and
// whole description, in its locale or in the language its locale falls back to; English alone
// may use the untranslated texts. The action names are the game's own names of the two modes,
// and no text names a locale that is none of the game's languages.
TEST_F(InstalledGameTest, TheMenuEntryAndTheSoftwareCentreSpeakEveryLanguageOfTheGame)
{
    const std::string prefix = dir / "prefix";
    const KeptInstallManifest manifest;
    const ProgramRun install = runProgram(std::string(TILVAN_BUILD_DIR) + " " + prefix,
                                          "env CMAKE=" + std::string(TILVAN_CMAKE_COMMAND) + " sh " +
                                              TILVAN_SOURCE_DIR + "/tools/install-game.sh");
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string id = TILVAN_APP_ID;
    const std::string desktop = prefix + "/share/applications/" + id + ".desktop";
    const std::string metainfo = prefix + "/share/metainfo/" + id + ".metainfo.xml";

    // What the desktop and the software centres read, readable by every user and checked by
    // their own tools.
    for (const std::string& file : {desktop, metainfo}) {
        const auto permissions = std::filesystem::status(file).permissions();
        EXPECT_TRUE((permissions & std::filesystem::perms::others_read) != std::filesystem::perms::none)
            << file << " is not readable by other users";
    }
    const ProgramRun entryCheck = runProgram(desktop, "desktop-file-validate");
    EXPECT_EQ(entryCheck.status, 0) << entryCheck.output;
    EXPECT_EQ(entryCheck.output, "");
    const ProgramRun appstream = runProgram("validate --no-net --pedantic " + metainfo, "appstreamcli");
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    EXPECT_NE(appstream.output.find("Validation was successful.\n"), std::string::npos) << appstream.output;
    // Software centres cut a summary of 35 characters or more short, in any language.
    const std::string metadata = readFileBytes(metainfo);
    static const std::regex summaryElement(R"re(<summary[^>]*>([^<]*)</summary>)re");
    int summaries = 0;
    for (auto it = std::sregex_iterator(metadata.begin(), metadata.end(), summaryElement); it != std::sregex_iterator();
         ++it, ++summaries) {
        const std::string text = (*it)[1].str();
        const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LT(characters, 35) << (*it)[0].str();
    }
    EXPECT_GT(summaries, 1);

    std::map<std::string, nlohmann::json> languages;
    for (const auto& folder : std::filesystem::directory_iterator(prefix + "/share/tilvan")) {
        if (folder.path().extension() == ".lproj")
            languages[folder.path().stem().string()] =
                nlohmann::json::parse(readFileBytes(folder.path().string() + "/localization.json"));
    }
    ASSERT_EQ(languages.count("en"), 1u);
    std::set<std::string> ownLocales;
    for (const auto& [code, texts] : languages)
        ownLocales.insert(posixLocale(code));

    DesktopEntry entry = readDesktopEntry(desktop);
    auto& menu = entry["Desktop Entry"];
    auto& explore = entry["Desktop Action explore"];
    auto& puzzles = entry["Desktop Action puzzles"];
    const auto elements = countLocalisedElements(readFileBytes(metainfo));
    ASSERT_EQ(elements.count(""), 1u);
    const std::map<std::string, int>& untranslated = elements.at("");
    for (const auto& [code, texts] : languages) {
        SCOPED_TRACE(code);
        const std::string locale = posixLocale(code);
        std::string found = locale;
        if (menu.count("Comment[" + found + "]") == 0)
            found = locale.substr(0, locale.find('_'));
        if (menu.count("Comment[" + found + "]") == 0) {
            EXPECT_EQ(found, "en") << "no Comment for " << locale;
            continue;
        }
        const std::string tag = "[" + found + "]";
        EXPECT_EQ(menu.count("GenericName" + tag), 1u);
        const std::string keywords = menu["Keywords" + tag];
        EXPECT_TRUE(!keywords.empty() && keywords.back() == ';') << keywords;
        EXPECT_EQ(afterFirstLetter(explore["Name" + tag]), afterFirstLetter(texts.at("mode_explore").get<std::string>()));
        EXPECT_EQ(afterFirstLetter(puzzles["Name" + tag]), afterFirstLetter(texts.at("mode_puzzle").get<std::string>()));
        ASSERT_EQ(elements.count(found), 1u) << "no summary for " << found;
        EXPECT_EQ(elements.at(found), untranslated);
    }

    std::set<std::string> usedLocales;
    for (const auto& [group, values] : entry) {
        for (const auto& [key, value] : values) {
            if (const size_t open = key.find('['); open != std::string::npos)
                usedLocales.insert(key.substr(open + 1, key.size() - open - 2));
        }
    }
    for (const auto& [locale, counts] : elements) {
        if (!locale.empty())
            usedLocales.insert(locale);
    }
    for (const std::string& locale : usedLocales)
        EXPECT_EQ(ownLocales.count(locale), 1u) << locale << " is none of the game's languages";
}

// The translations of the entry and the AppStream data are checked against the game's languages
// when the build is configured: a section for a language the game lacks, one of its languages
// without a section, a language short of a text, or a summary software centres would cut short
// stops it with the file and line.
TEST_F(ProgramRunTest, TranslationsThatMissOrAddALanguageStopTheBuild)
{
    const std::string source = std::string(TILVAN_SOURCE_DIR);
    const std::string translations = readFileBytes(source + "/packaging/translations.txt");
    const size_t korean = translations.find("\n## ko\n");
    const size_t afterKorean = translations.find("\n## ", korean + 1);
    const size_t germanComment = translations.find("comment = ", translations.find("\n## de\n"));
    const size_t germanSummary = translations.find("summary = ", germanComment);
    ASSERT_NE(korean, std::string::npos);
    ASSERT_NE(afterKorean, std::string::npos);
    ASSERT_NE(germanComment, std::string::npos);
    struct Case {
        std::string name;
        std::string texts;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"a language the game lacks", translations + "\n## xx\n@base en\n", "xx is not a language the game has"},
        {"a language without its section", translations.substr(0, korean) + translations.substr(afterKorean),
         "the game speaks ko but it has no section"},
        {"a language without a comment",
         translations.substr(0, germanComment) + translations.substr(translations.find('\n', germanComment) + 1),
         ": no comment"},
        {"a summary of 35 characters",
         translations.substr(0, germanSummary) + "summary = " + std::string(35, 'x') +
             translations.substr(translations.find('\n', germanSummary)),
         "the summary has 35 characters; it must have fewer than 35"},
    };
    const std::string tool = "python3 " + source + "/tools/packaging/packaging_texts.py";
    const auto packagingTexts = [&](const std::string& texts) {
        return "--texts " + texts + " --loc " + source + "/resources-src/loc --changelog " + source +
               "/packaging/changelog.in " + source + "/packaging/tilvan.desktop.in " + (dir / "entry.desktop.in");
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::ofstream(dir / "translations.txt", std::ios::trunc) << each.texts;
        const ProgramRun run = runProgram(packagingTexts(dir / "translations.txt"), tool);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(dir / "translations.txt:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(each.problem), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "entry.desktop.in"));
    }
    // The real translations pass.
    const ProgramRun real = runProgram(packagingTexts(source + "/packaging/translations.txt"), tool);
    EXPECT_EQ(real.status, 0) << real.output;
}

// A returning player whose install lost the one white pixel every plain rectangle is drawn
// from, or whose bold label face is there but is no font, the game pointed at that install: the
// menu comes, its card starts a classic board, the run ends well, and the loss is said once.
TEST_F(ProgramRunTest, AnInstallThatLostAPictureStillTakesAReturningPlayerToABoard)
{
    struct Loss {
        const char* file;
        // What stands in the file's place; null: nothing.
        const char* standIn;
        const char* said;
    };
    const Loss losses[] = {
        {"textures/1x1.png", nullptr, "picture \"textures/1x1.png\" not found"},
        {"Ubuntu-Bold.ttf", "this is not a font", "font \"Ubuntu-Bold.ttf\" cannot be loaded"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.file);
        const std::string runDir = dir / (std::string("lost-") + std::to_string(&loss - losses));
        const std::string resources = runDir + "/resources";
        tilvan::test::linkResourcesBut(resources, {loss.file});
        if (loss.standIn != nullptr)
            std::ofstream(resources + "/" + loss.file) << loss.standIn;
        std::filesystem::create_directories(runDir + "/data");
        std::ofstream(runDir + "/data/local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
        std::ofstream(runDir + "/data/slot0_save.json") << R"({"tutorialComplete":true})";
        // Taps skip the film and speed the splash up; the card is in the middle of the window.
        const std::string script = runDir + "/script.txt";
        std::ofstream(script) << "@2 tap 97 211\n@20 tap 97 211\n@100 tap 97 347\n@106 quit\n";
        const std::string log = runDir + "/frames.tsv";
        ProgramRun run = runProgram("--headless --data-dir " + runDir + "/data --size 195x422 --scale 1" +
                                    " --cloud-store " + runDir + "/cloud.sqlite --resources " + resources +
                                    " --script " + script + " --frame-times " + log);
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
        const std::size_t first = run.output.find(loss.said);
        EXPECT_NE(first, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(loss.said, first + 1), std::string::npos) << run.output;
    }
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

// A window resized by its player, on a board and at the menu with a pop-up open, ends on the
// same frames as a program started at the last size. Both runs are a returning player's
// (tutorial finished, slot 0 chosen, splash seen) with the same seed, so the board deals the
// same tiles; the film is skipped by a tap, so no frame depends on the machine's speed.
class ProgramResizeRunTest : public ProgramRunTest {
protected:
    // The program's run in a data folder of its own; "could not start" without EGL.
    ProgramRun runAsReturningPlayer(const std::string& name, const std::string& size, const std::string& script,
                                    const std::string& more = "", const nlohmann::json& slotMore = nlohmann::json::object())
    {
        const std::string data = dir / name;
        writeReturningPlayer(data, slotMore);
        std::ofstream(dir / (name + ".txt")) << script;
        return runProgram("--headless --data-dir " + data + " --cloud-store " + data + "/cloud.sqlite --size " + size +
                          " --scale 1 --seed 7 --script " + (dir / (name + ".txt")) + more);
    }

    // Where two screenshots of one size differ by more than a few levels in any colour channel.
    struct Difference {
        int pixels = 0;
        int minX = 0, minY = 0, maxX = -1, maxY = -1;
        int width() const { return maxX - minX + 1; }
        int height() const { return maxY - minY + 1; }
    };
    static Difference compareShots(const std::string& a, const std::string& b, int& width, int& height)
    {
        Difference difference;
        engine::Image first, second;
        EXPECT_TRUE(first.initWithImageFile(a)) << a;
        EXPECT_TRUE(second.initWithImageFile(b)) << b;
        width = first.getWidth();
        height = first.getHeight();
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(second.getWidth(), second.getHeight()));
        if (width != second.getWidth() || height != second.getHeight() || width * height == 0 ||
            first.getDataLen() != second.getDataLen())
            return difference;
        const int bytes = static_cast<int>(first.getDataLen() / (static_cast<int64_t>(width) * height));
        difference.minX = width;
        difference.minY = height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = first.getData() + (static_cast<size_t>(y) * width + x) * bytes;
                const unsigned char* q = second.getData() + (static_cast<size_t>(y) * width + x) * bytes;
                if (std::abs(p[0] - q[0]) <= 8 && std::abs(p[1] - q[1]) <= 8 && std::abs(p[2] - q[2]) <= 8)
                    continue;
                ++difference.pixels;
                difference.minX = std::min(difference.minX, x);
                difference.minY = std::min(difference.minY, y);
                difference.maxX = std::max(difference.maxX, x);
                difference.maxY = std::max(difference.maxY, y);
            }
        }
        return difference;
    }
};

TEST_F(ProgramResizeRunTest, AResizedWindowEndsOnTheFramesOfAFreshStartAtItsLastSize)
{
    // Started on a small phone: the classic card's board, turned, narrowed and widened (the last
    // step keeps the portrait shape, which once only scaled the old picture into bars); home; the
    // main menu opened and the window turned and resized under it, which rebuilds the menu with
    // the panel open again; the panel closed by the back key, the menu, then the main menu
    // again. Window points throughout.
    const std::string resized = "@2 tap 97 211\n@210 tap 97 347\n"
                                "@260 resize 500x350\n@290 resize 300x450\n@320 resize 384x512\n"
                                "@440 shot " + (dir / "resized-board.png") + "\n"
                                "@450 tap 114 479\n@510 tap 192 220\n@600 tap 19 16\n"
                                "@620 resize 422x195\n@640 resize 300x450\n@660 resize 384x512\n@700 key back\n"
                                "@760 shot " + (dir / "resized-menu.png") + "\n@770 tap 19 16\n"
                                "@830 shot " + (dir / "resized-popup.png") + "\n@831 quit\n";
    // The same road started at the last size.
    const std::string fresh = "@2 tap 192 256\n@210 tap 192 350\n"
                              "@440 shot " + (dir / "fresh-board.png") + "\n"
                              "@450 tap 114 479\n@510 tap 192 220\n@600 tap 19 16\n@700 key back\n"
                              "@760 shot " + (dir / "fresh-menu.png") + "\n@770 tap 19 16\n"
                              "@830 shot " + (dir / "fresh-popup.png") + "\n@831 quit\n";
    ProgramRun first = runAsReturningPlayer("resized", "195x422", resized);
    if (first.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(first.status, 0) << first.output;
    ProgramRun second = runAsReturningPlayer("fresh", "384x512", fresh);
    ASSERT_EQ(second.status, 0) << second.output;

    int width = 0, height = 0;
    for (const char* shot : {"board", "popup"}) {
        const Difference difference = compareShots(dir / ("resized-" + std::string(shot) + ".png"),
                                                   dir / ("fresh-" + std::string(shot) + ".png"), width, height);
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(384, 512)) << shot;
        EXPECT_LE(difference.pixels, width * height / 500) << shot;
    }
    // The mode card's small board deals its colours from the process generator, which the
    // rebuilt menus drew from more often: only that square may differ.
    const Difference menu = compareShots(dir / "resized-menu.png", dir / "fresh-menu.png", width, height);
    EXPECT_LE(menu.width(), width / 3) << menu.minX << ".." << menu.maxX;
    EXPECT_LE(menu.height(), height / 5) << menu.minY << ".." << menu.maxY;
}

// A returning player opens the menu's panel and pages behind it by taps (the options carousel
// swiped on to its gameplay page; the save slots), and the window is turned to landscape and
// then made a larger portrait one. The menu is laid out again with the same pages open, on the
// same page and at rest a few frames later: the frame is the one a start at the last size shows
// after the same taps, and the frame-time log names the same pop-ups.
TEST_F(ProgramResizeRunTest, PagesOpenOverTheMenuStayOpenThroughAResize)
{
    struct Road {
        std::string name, small, large, popUps;
    };
    const Road roads[] = {
        {"options", "@390 down 250 300\n@391 move 150 300\n@392 move 60 300\n@393 up 60 300\n",
         "@390 down 320 340\n@391 move 192 340\n@392 move 77 340\n@393 up 77 340\n",
         "MainMenuPopUp,OptionsSelectPopUp"},
        {"slots", "@390 tap 150 212\n", "@390 tap 192 241\n", "MainMenuPopUp,OptionsSelectPopUp,SaveSlotSelectPopUp"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string resizedShot = dir / (road.name + "-resized.png");
        const std::string freshShot = dir / (road.name + "-fresh.png");
        // Corner button, then the panel's options row; the road's own steps after.
        ProgramRun resized = runAsReturningPlayer(
            road.name + "-resized", "300x450",
            "@2 tap 150 225\n@210 tap 16 15\n@300 tap 150 248\n" + road.small +
                "@480 resize 512x384\n@540 resize 384x512\n@546 shot " + resizedShot + "\n@547 quit\n",
            " --frame-times " + (dir / (road.name + "-resized.tsv")));
        if (resized.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_EQ(resized.status, 0) << resized.output;
        ProgramRun fresh = runAsReturningPlayer(
            road.name + "-fresh", "384x512",
            "@2 tap 192 256\n@210 tap 19 16\n@300 tap 192 283\n" + road.large + "@640 shot " + freshShot +
                "\n@641 quit\n",
            " --frame-times " + (dir / (road.name + "-fresh.tsv")));
        ASSERT_EQ(fresh.status, 0) << fresh.output;

        int width = 0, height = 0;
        const Difference difference = compareShots(resizedShot, freshShot, width, height);
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(384, 512));
        EXPECT_LE(difference.pixels, width * height / 500)
            << difference.minX << ".." << difference.maxX << " x " << difference.minY << ".." << difference.maxY;
        const std::map<int, std::string> resizedPopUps = readFrameColumn(dir / (road.name + "-resized.tsv"), 6);
        const std::map<int, std::string> freshPopUps = readFrameColumn(dir / (road.name + "-fresh.tsv"), 6);
        ASSERT_FALSE(resizedPopUps.empty());
        ASSERT_FALSE(freshPopUps.empty());
        EXPECT_EQ(resizedPopUps.rbegin()->second, road.popUps);
        EXPECT_EQ(freshPopUps.rbegin()->second, road.popUps);
        for (const auto& [frame, popUps] : resizedPopUps)
            EXPECT_TRUE(frame < 390 || popUps.rfind("MainMenuPopUp,OptionsSelectPopUp", 0) == 0)
                << "frame " << frame << ": " << popUps;
    }
}

// A returning player opens the corner menu over a classic run and resizes the window twice
// under it. A run is not laid out again while a pop-up is open over it, so its picture is kept
// whole between black bars (the picture a window of exactly its size shows), and the menu's
// button answers a tap where the picture shows it. The menu closed, the board is laid out for
// the window as a start at that size lays it out. Both pictures are taken once the run's
// completion banners, which wait for room and play one after another, have gone.
TEST_F(ProgramResizeRunTest, ARunUnderItsCornerMenuKeepsItsPictureUntilTheMenuCloses)
{
    const std::string road = "@2 tap 100 200\n@210 tap 100 330\n@330 tap 40 375\n";
    ProgramRun held = runAsReturningPlayer("held", "200x400",
                                           road + "@430 resize 300x500\n@440 resize 400x700\n@500 shot " +
                                               (dir / "barred.png") + "\n@510 tap 200 85\n@800 shot " +
                                               (dir / "closed.png") + "\n@801 quit\n");
    if (held.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(held.status, 0) << held.output;
    ProgramRun fitted = runAsReturningPlayer(
        "fitted", "200x400", road + "@430 resize 350x700\n@500 shot " + (dir / "fitted.png") + "\n@501 quit\n");
    ASSERT_EQ(fitted.status, 0) << fitted.output;
    ProgramRun fresh = runAsReturningPlayer(
        "fresh", "400x700", "@2 tap 200 350\n@210 tap 200 577\n@800 shot " + (dir / "fresh.png") + "\n@801 quit\n");
    ASSERT_EQ(fresh.status, 0) << fresh.output;

    engine::Image shot, picture;
    ASSERT_NO_FATAL_FAILURE(readBarredFrame(dir / "barred.png", {400, 700}, dir / "fitted.png", {350, 700}, shot, picture));
    // 200 x 700 / 400 = 350 columns of picture, centred: 25 columns of bar at either side.
    // The picture's edges fall on other sub-pixels there: a level or two of rounding is allowed.
    const BarredFrame barred = compareBarredFrame(shot, picture, 25, 0, 2);
    EXPECT_EQ(barred.barPixelsNotBlack, 0);
    EXPECT_EQ(barred.pixelsUnlikeThePicture, 0)
        << "the picture between the bars differs from the one a window of its size shows";

    int width = 0, height = 0;
    const Difference difference = compareShots(dir / "closed.png", dir / "fresh.png", width, height);
    EXPECT_LE(difference.pixels, width * height / 500)
        << difference.minX << ".." << difference.maxX << " x " << difference.minY << ".." << difference.maxY;
}

// Pixels of a screenshot in one of the skin's four shape colours: the colours its boards, cards
// and menus are painted in.
int pixelsInSkinColours(const std::string& png, SkinType skin)
{
    engine::Image shot;
    EXPECT_TRUE(shot.initWithImageFile(png)) << png;
    const int bytes = shot.getWidth() * shot.getHeight() > 0
                          ? static_cast<int>(shot.getDataLen() / (static_cast<int64_t>(shot.getWidth()) * shot.getHeight()))
                          : 0;
    if (bytes < 3)
        return 0;
    int n = 0;
    for (int64_t at = 0; at + bytes <= shot.getDataLen(); at += bytes) {
        const unsigned char* p = shot.getData() + at;
        for (TileType shape : {TileType::square, TileType::triangle, TileType::circle, TileType::hexagon}) {
            if (engine::test::showsColour({p[0], p[1], p[2], 255}, getSkinTileColor(skin, shape))) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// A player who has reached Gold I comes to casual for the first time: its explanation, then the
// ranks it opens, turned on from Bronze III to Silver I. The window is resized and resized back,
// and the ranks' next and the skin's play start the run: a casual run at Silver I.
TEST_F(ProgramResizeRunTest, TheCasualRanksReachedThroughTheirExplanationKeepTheirCard)
{
    auto swipe = [](int frame, int from, int to) {
        const auto at = [frame](int later) { return "@" + std::to_string(frame + later); };
        return at(0) + " down " + std::to_string(from) + " 500\n" + at(1) + " move 200 500\n" + at(2) + " move " +
               std::to_string(to) + " 500\n" + at(3) + " up " + std::to_string(to) + " 500\n";
    };
    // The film skipped, the menu's pager on to casual and its play; the explanation's continue.
    const std::string script = "@2 tap 195 422\n" + swipe(210, 300, 80) + swipe(250, 300, 80) +
                               "@300 tap 195 694\n@420 tap 195 654\n" + swipe(530, 300, 80) +
                               "@610 resize 500x900\n@620 resize 390x844\n@700 tap 195 590\n@800 tap 195 527\n"
                               "@940 quit\n";
    ProgramRun run = runAsReturningPlayer("casual", "390x844", script, "", {{"rank", valueOf(Rank::GoldI)}});
    if (run.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json saved = nlohmann::json::parse(readFileBytes(dir / "casual/slot0_save.json"), nullptr, false);
    EXPECT_EQ(saved.value("playerStats", nlohmann::json::object()).value("seenCasualInfo", 0), 1);
    ASSERT_TRUE(saved.contains("casualRun")) << saved.dump();
    EXPECT_EQ(saved["casualRun"].value("rank", -1), valueOf(Rank::SilverI));
}

// Two returning players wear sea breeze: one whose slot has it, one who picks it in the skin
// pager before a casual run, after resizing the window with the menu turned to casual's card
// and again with the rank chosen and the skin pager open.
// Each plays a run started from the menu and resizes the window in it; the first then goes
// home, resizes the window at the menu, and again with the corner menu's skins page open.
// Every picture after a resize is in sea breeze, the second run is the casual one, and the
// slot keeps the skin through the saves that follow (the run laid out again saves, the menu
// saves).
TEST_F(ProgramResizeRunTest, APlayersSkinOutlivesEveryResize)
{
    struct Road {
        std::string name, slotSkin, script, runKey;
        std::vector<std::string> shots;
    };
    auto at = [](int frame) { return "@" + std::to_string(frame); };
    auto swipe = [&at](int frame, int y, int from, int to) {
        const std::string row = " " + std::to_string(y) + "\n";
        return at(frame) + " down " + std::to_string(from) + row + at(frame + 1) + " move 200" + row + at(frame + 2) +
               " move " + std::to_string(to) + row + at(frame + 3) + " up " + std::to_string(to) + row;
    };
    auto shot = [this, &at](int frame, const std::string& name) { return at(frame) + " shot " + (dir / (name + ".png")) + "\n"; };
    const Road roads[] = {
        // The film skipped, the classic card's play; in the run the corner menu's home; at the
        // menu its panel and the panel's skins row.
        {"saved", "tilvan5",
         "@2 tap 195 422\n@210 tap 195 694\n" + shot(330, "saved-run") + "@340 resize 500x900\n" +
             shot(440, "saved-run-resized") + "@450 tap 113 841\n@530 tap 250 387\n@620 resize 420x800\n" +
             shot(700, "saved-menu-resized") + "@710 tap 87 748\n@790 tap 210 505\n@880 resize 390x844\n" +
             shot(960, "saved-pager-resized") + "@961 quit\n",
         "classicRun", {"saved-run", "saved-run-resized", "saved-menu-resized", "saved-pager-resized"}},
        // The film skipped, the menu's pager swiped on to casual, the window resized there and
        // back, and the card's play; the ranks back to the first and its next; the window
        // resized and back; the skins on to sea breeze and its apply.
        {"picked", "tilvan1",
         "@2 tap 195 422\n" + swipe(210, 600, 300, 80) + swipe(250, 600, 300, 80) +
             "@280 resize 500x900\n@285 resize 390x844\n@300 tap 195 694\n" + swipe(420, 500, 80, 300) +
             swipe(460, 500, 80, 300) + "@520 tap 195 590\n@600 resize 500x900\n@605 resize 390x844\n" +
             swipe(630, 500, 300, 80) +
             "@710 tap 195 527\n" + shot(850, "picked-run") + "@860 resize 500x900\n" +
             shot(960, "picked-run-resized") + "@961 quit\n",
         "casualRun", {"picked-run", "picked-run-resized"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const nlohmann::json slot = {{"selectedSkin", road.slotSkin},
                                     {"skins", {{"tilvan5", {{"unlocked", true}}}}},
                                     {"playerStats", {{"seenCasualInfo", 1}}}};
        ProgramRun run = runAsReturningPlayer(road.name, "390x844", road.script, "", slot);
        if (run.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string& name : road.shots) {
            SCOPED_TRACE(name);
            const std::string png = dir / (name + ".png");
            const auto [width, height] = pngSize(readFileBytes(png));
            EXPECT_GT(pixelsInSkinColours(png, SkinType::tilvan5), width * height / 10);
            EXPECT_LT(pixelsInSkinColours(png, SkinType::tilvan1), width * height / 500);
        }
        const nlohmann::json saved = nlohmann::json::parse(readFileBytes(dir / (road.name + "/slot0_save.json")), nullptr, false);
        EXPECT_EQ(saved.value("selectedSkin", ""), "tilvan5");
        ASSERT_TRUE(saved.contains(road.runKey));
        EXPECT_EQ(saved[road.runKey].value("selectedSkin", -1), static_cast<int>(SkinType::tilvan5));
    }
}

// A returning player on a tablet opens the tutorial from the menu's panel, and the window is
// resized to a phone's shape: a lesson under way is not laid out again, so its picture is kept
// whole at the phone's width between bars above and below. The bars are opaque black, and the
// picture is the one a window of exactly its size shows. (A returning player's frames do not
// hang on how fast the film decodes: the film is skipped.)
TEST_F(ProgramRunTest, ATutorialKeptThroughAResizeShowsItsPictureBetweenBlackBars)
{
    auto shotAfterResizeTo = [this](const std::string& name, const std::string& size) {
        const std::filesystem::path data = dir / name;
        std::filesystem::create_directories(data);
        std::ofstream(data / "local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
        std::ofstream(data / "slot0_save.json") << R"({"tutorialComplete":true})";
        std::ofstream(dir / (name + ".txt")) << "@2 tap 384 512\n@260 key back\n@340 tap 384 463\n@400 resize "
                                             << size << "\n@420 shot " << (dir / (name + ".png")) << "\n@421 quit\n";
        return runProgram("--headless --device tablet --size 768x1024 --scale 1 --seed 5 --data-dir " +
                          data.string() + " --cloud-store " + (data / "cloud.sqlite").string() + " --script " +
                          (dir / (name + ".txt")));
    };
    ProgramRun barred = shotAfterResizeTo("barred", "375x667");
    if (barred.output.find("could not start") != std::string::npos)
        GTEST_SKIP() << "no surfaceless EGL";
    ASSERT_EQ(barred.status, 0) << barred.output;
    ProgramRun fitted = shotAfterResizeTo("fitted", "375x500");
    ASSERT_EQ(fitted.status, 0) << fitted.output;

    engine::Image shot, picture;
    ASSERT_NO_FATAL_FAILURE(readBarredFrame(dir / "barred.png", {375, 667}, dir / "fitted.png", {375, 500}, shot, picture));
    // 1024 x 375 / 768 = 500 rows of picture, centred: 83.5 rows of bar at either end, the half
    // row going to the top one.
    const BarredFrame frame = compareBarredFrame(shot, picture, 0, 84, 0);
    EXPECT_EQ(frame.barPixelsNotBlack, 0);
    EXPECT_EQ(frame.pixelsUnlikeThePicture, 0)
        << "the picture between the bars differs from the one a window of its size shows";
}

} // namespace

// A returning player's menu and first classic board come out the same, byte for byte, whether
// opaque sprites and layers are drawn without blending (as the game draws them) or blended like
// everything else; the overdraw log has a line for every frame, each board and menu frame
// covering the window at least once.
TEST_F(ProgramRunTest, OpaqueDrawsWithoutBlendingGiveTheFramesOfFullBlending)
{
    const std::string data = dir / "data";
    const std::map<std::string, std::string> runs = {{"unblended", ""}, {"blended", " --blend-all"}};
    for (const auto& [name, option] : runs) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(data);
        writeReturningPlayer(data);
        // Taps skip the film and speed the splash up; the card is in the middle of the window.
        const std::string script = dir / (name + ".txt");
        std::ofstream(script) << "@2 tap 195 422\n@20 tap 195 422\n@130 shot " << (dir / ("menu-" + name + ".png"))
                              << "\n@140 tap 195 695\n@230 shot " << (dir / ("board-" + name + ".png"))
                              << "\n@232 quit\n";
        ProgramRun run = runProgram(headless("--size 390x844 --scale 1 --seed 7 --cloud-store " +
                                             (dir / (name + ".sqlite")) + " --script " + script + " --overdraw " +
                                             (dir / (name + ".tsv")) + option));
        if (run.output.find("could not start") != std::string::npos)
            GTEST_SKIP() << "no surfaceless EGL";
        ASSERT_EQ(run.status, 0) << run.output;
    }
    for (const char* shot : {"menu", "board"}) {
        SCOPED_TRACE(shot);
        const std::string unblended = readFileBytes(dir / (std::string(shot) + "-unblended.png"));
        ASSERT_FALSE(unblended.empty());
        EXPECT_EQ(unblended, readFileBytes(dir / (std::string(shot) + "-blended.png")));
    }

    std::ifstream in(dir / "unblended.tsv");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame\tshaded_px\toverdraw\tscene\tpopups\tdrawn");
    std::map<std::string, double> least;
    long drawnFrames = 0;
    long frame = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long number = 0;
        double shaded = -1, overdraw = -1;
        std::string scene, popUps;
        int drawn = -1;
        ASSERT_TRUE(fields >> number >> shaded >> overdraw >> scene >> popUps >> drawn) << line;
        EXPECT_EQ(number, ++frame);
        if (drawn == 0)
            continue;
        ++drawnFrames;
        auto [at, made] = least.emplace(scene, overdraw);
        at->second = std::min(at->second, overdraw);
    }
    EXPECT_GT(drawnFrames, 0);
    ASSERT_TRUE(least.count("MenuScene") && least.count("ClassicGameScene"));
    EXPECT_GE(least["MenuScene"], 1.0);
    EXPECT_GE(least["ClassicGameScene"], 1.0);
}
