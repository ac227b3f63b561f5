// Where a returning player's resident memory goes: at the menu after the start-up road, then in
// a tempo run (finite, first track). For each: the resident size, the textures in the texture
// cache, the sound manager's samples (decoded frames and the encoded files of streamed sounds)
// and the process's mappings grouped by what they map (anonymous memory, each library or file).
// Headless at 390 x 844 by default, like the game's `--headless --size 390x844 --scale 1`.
//
//   bench_memory [--resources DIR] [--size WxH] [--menu-frames 120] [--tempo-frames 900]
//
// With --tempo-frames 0 the program ends at the menu (to look into it with a heap profiler).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/platform/ProcessStats.h"
#include "game/app/AudioManager.h"
#include "game/app/audio/System.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/modes/venture/VentureSelectScene.h"
#include "tools/bench/StartUpRoad.h"

namespace {

double megabytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// "name" ... => N KB lines of the texture cache's report, largest first.
std::vector<std::pair<double, std::string>> textures()
{
    std::vector<std::pair<double, std::string>> list;
    std::istringstream lines(engine::Director::getInstance()->getTextureCache()->getCachedTextureInfo());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t arrow = line.rfind("=> ");
        if (line.empty() || line[0] != '"' || arrow == std::string::npos)
            continue;
        list.emplace_back(std::stod(line.substr(arrow + 3)) * 1024.0, line.substr(1, line.find('"', 1) - 1));
    }
    std::sort(list.rbegin(), list.rend());
    return list;
}

// Resident bytes of the process's mappings, by what they map: "anonymous" for memory of no file.
std::map<std::string, double> residentByMapping()
{
    std::map<std::string, double> groups;
    std::ifstream smaps("/proc/self/smaps");
    std::string name = "anonymous";
    for (std::string line; std::getline(smaps, line);) {
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                            line.find('-') < line.find(' ');
        if (header) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms >> offset >> device >> inode;
            std::getline(fields >> std::ws, path);
            name = path.empty() || path[0] == '[' ? "anonymous" : path.substr(path.rfind('/') + 1);
            continue;
        }
        if (line.rfind("Rss:", 0) == 0)
            groups[name] += std::stod(line.substr(4)) * 1024.0;
    }
    return groups;
}

void report(const char* where)
{
    audio::System& sound = AudioManager::getInstance()->system();
    sound.flushSampleLoading();
    std::printf("%s: resident %.1f MB\n", where, megabytes(static_cast<double>(engine::ProcessStats::residentBytes())));
    const auto cached = textures();
    double textureBytes = 0;
    for (const auto& [bytes, name] : cached)
        textureBytes += bytes;
    std::printf("  textures: %zu, %.1f MB\n", cached.size(), megabytes(textureBytes));
    for (std::size_t i = 0; i < cached.size() && i < 12; ++i)
        std::printf("    %6.1f MB  %s\n", megabytes(cached[i].first), cached[i].second.c_str());
    std::printf("  sound samples: %.1f MB\n", megabytes(static_cast<double>(sound.getSampleBytes())));
    // What the allocator hands out against what it holds free: the difference is resident too.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  heap: %.1f MB in use (%.1f MB of it mapped on its own), %.1f MB held free\n",
                megabytes(static_cast<double>(heap.uordblks + heap.hblkhd)),
                megabytes(static_cast<double>(heap.hblkhd)), megabytes(static_cast<double>(heap.fordblks)));
    std::vector<std::pair<double, std::string>> mappings;
    for (const auto& [name, bytes] : residentByMapping())
        mappings.emplace_back(bytes, name);
    std::sort(mappings.rbegin(), mappings.rend());
    std::printf("  mappings:\n");
    for (std::size_t i = 0; i < mappings.size() && i < 10; ++i)
        std::printf("    %6.1f MB  %s\n", megabytes(mappings[i].first), mappings[i].second.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int width = 390;
    int height = 844;
    int menuFrames = 120;
    int tempoFrames = 900;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--resources") == 0)
            resources = argv[i + 1];
        else if (std::strcmp(argv[i], "--size") == 0)
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--menu-frames") == 0)
            menuFrames = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--tempo-frames") == 0)
            tempoFrames = std::atoi(argv[i + 1]);
    }
    bench::StartUpRoad road;
    if (!road.open("bench_memory", resources, width, height))
        return 1;
    if (!road.runToMenu([](bool) {}))
        return 2;
    bench::StartUpRoad::runFrames(menuFrames);
    report("at the menu");
    if (tempoFrames <= 0)
        return 0;
    AudioManager::getInstance()->setTempoMode(true);
    VentureSelectScene::startTempoRun(TempoMode::finite, TempoTrackType::vesk1);
    bench::StartUpRoad::runFrames(tempoFrames);
    report("in a tempo run");
    return 0;
}
