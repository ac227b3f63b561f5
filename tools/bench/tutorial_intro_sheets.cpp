// Loading the tutorial intro's fourteen snake sheets (property lists, PNG decoding and texture
// upload) in wall milliseconds, with the RGBA bytes their textures take; then the intro itself
// at 750 x 1334 from the sleeping snake through the tap, the welcome and the logo to the spin,
// and the process's peak resident memory once it has run.
//
//   bench_tutorial_intro_sheets [--resources DIR] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/SpriteSheets.h"
#include "tools/bench/TutorialBench.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
struct SheetSeries {
    const char* prefix;
    int count;
};
constexpr SheetSeries kSheets[] = {{"snake/snake-intro-", 5}, {"snake/snake-wake-up-", 9}};

// Loads every sheet and answers the bytes of their textures.
long long loadSheets()
{
    long long bytes = 0;
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    for (const SheetSeries& series : kSheets) {
        loadNumberedSpriteSheets(series.prefix, series.count);
        for (int i = 0; i < series.count; ++i) {
            const std::string png = engine::FileUtils::getInstance()->fullPathForFilename(
                std::string(series.prefix) + std::to_string(i) + ".png");
            if (const engine::Texture2D* texture = textures->getTextureForKey(png))
                bytes += 4LL * texture->getPixelsWide() * texture->getPixelsHigh();
        }
    }
    return bytes;
}

void unloadSheets()
{
    for (const SheetSeries& series : kSheets)
        unloadNumberedSpriteSheets(series.prefix, series.count);
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    if (!bench::openHeadlessWindow("bench_tutorial_intro_sheets", resources))
        return 1;

    std::vector<double> loadTimes;
    long long bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        bytes = loadSheets();
        loadTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        unloadSheets();
    }

    engine::Scene* scene = nullptr;
    TutorialSceneP* tutorial = bench::enterTutorial("bench_tutorial_intro_sheets", 0, &scene);
    if (tutorial == nullptr)
        return 1;
    scene->onTransitionInFinished();
    for (int i = 0; i < 60; ++i)
        bench::drawTutorialFrame(scene, kDt);
    engine::Touch tap;
    tap.setTouchInfo(1, 375, 100);
    tutorial->sceneTouchBegan(&tap, nullptr);
    tutorial->sceneTouchEnded(&tap, nullptr);
    // The wake-up, the welcome, the logo, the roll-up and the spin: about nine seconds.
    for (int i = 0; i < 700; ++i)
        bench::drawTutorialFrame(scene, kDt);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("{\"bench\":\"tutorial_intro_sheets\",\"sheets\":14,\"runs\":%d,\"load_ms_median\":%.2f,"
                "\"load_ms_max\":%.2f,\"texture_bytes\":%lld,\"texture_mib\":%.2f,\"step\":%d,"
                "\"peak_rss_mib\":%.1f}\n",
        runs, bench::medianOf(loadTimes), *std::max_element(loadTimes.begin(), loadTimes.end()), bytes,
        static_cast<double>(bytes) / (1024.0 * 1024.0), tutorial->getStepIndex(),
        static_cast<double>(usage.ru_maxrss) / 1024.0);
    scene->release();
    return 0;
}
