// Process start to the first menu frame on the start-up road, headless with no intro film (its
// decoder never opens, as for a missing file): the intro's loading, the maker's splash at 1/60 s
// a frame as fast as the machine draws them, the hand-over and the fade. The player has finished
// the tutorial and chosen a slot, so nothing waits for the cloud. Times are wall-clock
// milliseconds from the kernel's record of the process start (10 ms ticks) and from main(); one
// JSON line per run, each run a new process of its own.
//
//   bench_startup [--resources DIR] [--size WxH]     (default 750x1334)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/ProcessStats.h"
#include "tools/bench/StartUpRoad.h"

namespace {

const auto mainStart = std::chrono::steady_clock::now();

double millisSinceMain()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int width = 750;
    int height = 1334;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
    }
    bench::StartUpRoad road;
    if (!road.open("bench_startup", resources, width, height))
        return 1;
    double handOverMs = -1.0;
    int frames = 0;
    const bool menuBuilt = road.runToMenu([&](bool handedOver) {
        ++frames;
        if (handedOver && handOverMs < 0.0)
            handOverMs = engine::ProcessStats::millisSinceStart();
    });
    const double menuMs = menuBuilt ? engine::ProcessStats::millisSinceStart() : -1.0;
    std::printf("{\"bench\":\"startup\",\"menu_in_build\":%s,\"frames\":%d,\"first_menu_frame_ms\":%.1f,"
                "\"hand_over_ms\":%.1f,\"from_main_ms\":%.1f}\n",
                menuBuilt ? "true" : "false", frames, menuMs, handOverMs, millisSinceMain());
    return menuBuilt ? 0 : 2;
}
