// The game in a real window on a private X server (Xvfb, Mesa's software renderer), as a player
// leaves it: process CPU and frames while at rest on the menu and on a classic board, and while
// making moves on the board; then what a drawn frame costs at three window sizes, drawing every
// frame, and on a classic board in the largest. Each figure comes from a process of its own,
// measured over a span after the game has settled: the process's CPU time (every thread, the
// renderer's included) from /proc, and the frames from its frame-time log. A table on standard
// output; one line per scenario and round.
//
//   bench_window [--seconds S] [--settle S] [--rounds N] [--program PATH] [--only NAME]
//
// Defaults: 30 s measured after 14 s settling, one round, the build's tilvan. The machine's
// load counts: measure on a quiet machine, or repeat and take the lowest.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "game/data/GameDataManager.h"
#include "tests/support/XvfbDisplay.h"
#include "tools/HelpOption.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
    std::string name;
    std::string size;          // window points, at scale 1
    std::string script;        // taps in window points
    std::string scene;         // where every measured frame must be, as the frame-time log names it
    bool drawEveryFrame = false;
};

// The menu opens at about frame 170 in a window (190 headless) on the classic card; its play
// button starts a board at once. The scene each scenario ends on is checked in its frame-time log,
// so a menu that opens on another card cannot pass another screen off as the board.
const char* const kToMenu = "@2 tap 195 422\n";
const char* const kToBoard = "@2 tap 195 422\n@300 tap 195 695\n";
// The same board in the largest window, which the game lays out upright (1080 x 1920 points).
const char* const kToBoardLarge = "@2 tap 540 960\n@430 tap 540 1582\n";

// A row and a column moved in turn, about one move a second for as long as the run lasts.
std::string boardWithMoves()
{
    std::ostringstream script;
    script << kToBoard;
    for (int at = 620; at < 620 + 60 * 70; at += 60) {
        const bool row = (at / 60) % 2 == 0;
        if (row)
            script << "@" << at << " down 60 430\n@" << at + 3 << " move 140 430\n@" << at + 6 << " move 230 430\n@"
                   << at + 9 << " move 290 430\n@" << at + 12 << " up 290 430\n";
        else
            script << "@" << at << " down 240 700\n@" << at + 3 << " move 240 620\n@" << at + 6
                   << " move 240 540\n@" << at + 9 << " move 240 470\n@" << at + 12 << " up 240 470\n";
    }
    return script.str();
}

// The returning player of the other benchmarks: tutorial finished, slot 0 chosen, splash seen.
void writeReturningPlayer(const std::string& data)
{
    std::filesystem::create_directories(data);
    std::ofstream(data + "/local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
    engine::FileUtils::getInstance()->setWritablePath(data + "/");
    nlohmann::json slot = {{"tutorialComplete", true}, {"rank", 3}};
    GameDataManager::writeJsonFile("slot0_save.json", slot, true);
}

// User and system time of every thread of the process, in seconds.
double processCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0.0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> field;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double cpuPercent = 0.0;
    double drawnPerSecond = 0.0;
    double undrawnPerSecond = 0.0;
    double cpuMsPerDrawnFrame = 0.0;
    std::string strayScene;  // a scene other than the scenario's, seen while measuring
    bool ok = false;
};

// Frames whose tick began inside [from, to] milliseconds after the process started, and the
// first scene among them that is not `scene`.
void countFrames(const std::string& log, double from, double to, const std::string& scene, long& drawn,
                 long& undrawn, std::string& strayScene)
{
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    drawn = 0;
    undrawn = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        if (columns.size() < 8)
            continue;
        const double start = std::atof(columns[1].c_str());
        if (start < from || start > to)
            continue;
        (columns[7] == "1" ? drawn : undrawn) += 1;
        if (strayScene.empty() && columns[5] != scene)
            strayScene = columns[5] + (columns[6] == "-" ? "" : " with " + columns[6]);
    }
}

Figures measure(const Scenario& scenario, const std::string& program, const std::string& display,
                const std::string& dir, double settle, double seconds)
{
    Figures figures;
    const std::string data = dir + "/" + scenario.name + "-data";
    std::filesystem::remove_all(data);
    writeReturningPlayer(data);
    const std::string script = dir + "/" + scenario.name + ".txt";
    std::ofstream(script) << scenario.script;
    const std::string log = dir + "/" + scenario.name + ".tsv";
    std::vector<std::string> arguments = {program, "--size", scenario.size, "--scale", "1", "--seed", "7",
                                          "--data-dir", data, "--cloud-store", data + "/cloud.sqlite",
                                          "--script", script, "--frame-times", log};
    if (scenario.drawEveryFrame)
        arguments.push_back("--draw-every-frame");
    const Clock::time_point launched = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const double cpuFrom = processCpuSeconds(child);
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpuTo = processCpuSeconds(child);
    const Clock::time_point to = Clock::now();
    // SDL turns SIGTERM into a request to close, so the game ends as a closed window does and
    // writes the rest of its log.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    const double span = std::chrono::duration<double>(to - from).count();
    const auto sinceLaunch = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - launched).count();
    };
    long drawn = 0;
    long undrawn = 0;
    countFrames(log, sinceLaunch(from), sinceLaunch(to), scenario.scene, drawn, undrawn, figures.strayScene);
    figures.cpuPercent = 100.0 * (cpuTo - cpuFrom) / span;
    figures.drawnPerSecond = static_cast<double>(drawn) / span;
    figures.undrawnPerSecond = static_cast<double>(undrawn) / span;
    figures.cpuMsPerDrawnFrame = drawn > 0 ? 1000.0 * (cpuTo - cpuFrom) / static_cast<double>(drawn) : 0.0;
    figures.ok = drawn + undrawn > 0;
    return figures;
}

std::string defaultProgram(const char* self)
{
    const std::filesystem::path here = std::filesystem::absolute(self).parent_path();
    return (here / "../../game/tilvan").lexically_normal().string();
}

} // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: bench_window [--seconds S] [--settle S] [--rounds N] [--program PATH] [--only NAME]\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    double seconds = 30.0;
    double settle = 14.0;
    int rounds = 1;
    std::string program = defaultProgram(argv[0]);
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (name == "--settle")
            settle = std::atof(argv[i + 1]);
        else if (name == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (name == "--program")
            program = argv[i + 1];
        else if (name == "--only")
            only = argv[i + 1];
        else {
            std::fprintf(stderr, "bench_window: unknown option %s\n%s", name.c_str(), kUsage);
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "bench_window: %s needs a value\n%s", argv[argc - 1], kUsage);
        return 2;
    }
    // Room for the largest window, portrait or landscape.
    const engine::test::XvfbDisplay::Server server = engine::test::XvfbDisplay::launch("2048x2048x24");
    if (server.pid < 0) {
        std::fprintf(stderr, "bench_window: %s\n", server.why.c_str());
        return 1;
    }
    char pattern[] = "/tmp/bench-window-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (dir == nullptr) {
        std::fprintf(stderr, "bench_window: no temporary folder\n");
        return 1;
    }
    const std::vector<Scenario> scenarios = {
        {"menu-at-rest", "390x844", kToMenu, "MenuScene", false},
        {"board-at-rest", "390x844", kToBoard, "ClassicGameScene", false},
        {"board-moves", "390x844", boardWithMoves(), "ClassicGameScene", false},
        {"frame-cost-390x844", "390x844", kToMenu, "MenuScene", true},
        {"frame-cost-1280x720", "1280x720", kToMenu, "MenuScene", true},
        {"frame-cost-1920x1080", "1920x1080", kToMenu, "MenuScene", true},
        {"board-cost-1920x1080", "1920x1080", kToBoardLarge, "ClassicGameScene", true},
    };
    std::printf("%-22s %6s %10s %12s %14s %16s\n", "scenario", "round", "CPU %", "drawn/s", "undrawn/s",
                "CPU ms/drawn");
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const Scenario& scenario : scenarios) {
            if (!only.empty() && scenario.name.find(only) == std::string::npos)
                continue;
            const Figures figures = measure(scenario, program, server.display, dir, settle, seconds);
            if (!figures.ok) {
                std::printf("%-22s %6d   no frames logged (is %s built?)\n", scenario.name.c_str(), round,
                            program.c_str());
                ++failures;
                continue;
            }
            if (!figures.strayScene.empty()) {
                std::printf("%-22s %6d   measured on %s, not %s: the script missed its way\n", scenario.name.c_str(),
                            round, figures.strayScene.c_str(), scenario.scene.c_str());
                ++failures;
                continue;
            }
            std::printf("%-22s %6d %10.1f %12.1f %14.1f %16.2f\n", scenario.name.c_str(), round, figures.cpuPercent,
                        figures.drawnPerSecond, figures.undrawnPerSecond, figures.cpuMsPerDrawnFrame);
            std::fflush(stdout);
        }
    }
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 2;
}
