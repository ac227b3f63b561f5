// The cost of opening the language chooser: building its eighteen cards (each name shaped in
// its own script, the CJK and Arabic ones through the system font) and drawing its first
// frame headless, read back so the GPU work is inside the time. Prints one JSON line with the
// median and quartiles of the runs, in milliseconds.
//
//   bench_language_carousel [--resources DIR] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/ui/PopUpManager.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

double openAndDrawOnce(engine::GLViewImpl* view)
{
    const auto start = std::chrono::steady_clock::now();
    PopUpManager* manager = PopUpManager::create(engine::Size(kWidth, kHeight));
    manager->retain();
    manager->pushLanguageSelect();
    manager->update(1.0f / 60.0f);
    const engine::test::Frame frame =
        engine::test::drawDirectorFrame(view, engine::Color4F(0, 0, 0, 1), [manager](engine::Renderer* renderer) {
            manager->visit(renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
        });
    const auto end = std::chrono::steady_clock::now();
    manager->release();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    if (frame.bytes.empty())
        std::fprintf(stderr, "bench_language_carousel: the frame read back empty\n");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int runs = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    engine::GLViewImpl* view = engine::test::installHeadlessDirectorView(kWidth, kHeight);
    if (view == nullptr) {
        std::fprintf(stderr, "bench_language_carousel: no surfaceless EGL context\n");
        return 1;
    }
    engine::FileUtils::setDefaultResourceRootPath(resources);
    // The chooser asks the cloud for fresh slot copies; a store of the bench's own keeps the
    // player's out of it.
    LaunchOptions options = LaunchOptions::current();
    options.cloudStorePath = engine::FileUtils::getInstance()->getWritablePath() + "bench-cloud-store.sqlite";
    LaunchOptions::setCurrent(options);
    LocManager::getInstance()->setLanguage("en");

    openAndDrawOnce(view);  // fonts and atlases loaded once, as a running game has them
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(openAndDrawOnce(view));
    std::printf("{\"bench\":\"language_carousel\",\"runs\":%d,\"median_ms\":%.3f,\"p25_ms\":%.3f,\"p75_ms\":%.3f}\n",
                runs, quantile(times, 0.5), quantile(times, 0.25), quantile(times, 0.75));
    return 0;
}
