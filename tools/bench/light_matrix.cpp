// The cost of the board's background matrix during a wave: one frame's update (the frame-rate
// watch, the wave over every square, and for the shaped matrix each square's hold and fade)
// plus the visit and batching of its squares. A flash restarts the wave every second of frames,
// so every frame measured is a wave frame. The layout is that of a 750 x 1334 phone and of a
// 1536 x 2048 tablet (grid unit = width / 160); the renderer draws into a headless device.
//
//   bench_light_matrix [--resources DIR]   DIR defaults to the build's resources folder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Mat4.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "game/app/LayoutMetrics.h"
#include "game/visual/LightMatrix.h"
#include "game/visual/LightMatrixShapes.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerWave = 60;

const Size kLayouts[] = {Size(750, 1334), Size(1536, 2048)};

// range(0): the layout; range(1): 0 the plain matrix, 1 the shaped one (circle), 3 the shaped
// one with the hexagon wave.
void BM_WaveFrame(benchmark::State& state)
{
    const Size frame = kLayouts[state.range(0)];
    LayoutMetrics* metrics = LayoutMetrics::getInstance();
    metrics->screenSize = frame;
    metrics->gridUnit = frame.width * 0.25f * 0.025f;
    const auto kind = static_cast<int>(state.range(1));
    BackgroundVFX* matrix = kind == 0 ? static_cast<BackgroundVFX*>(new LightMatrix()) : new LightMatrixShapes();
    // The grid of a board in the middle of the screen stays dark, as in the game.
    const float grid = frame.width * 0.9f;
    matrix->init(Rect((frame.width - grid) / 2, (frame.height - grid) / 2, grid, grid));
    if (matrix->getChildCount() == 0) {
        state.SkipWithError("no squares: is \"textures/1x1.png\" under the resources folder?");
        matrix->release();
        return;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    int frameCount = 0;
    for (auto _ : state) {
        if (frameCount++ % kFramesPerWave == 0)
            matrix->flash(kind == 3 ? 3 : 2, Color3B(255, 255, 255), frame.width / 2, frame.height / 3);
        renderer->beginFrame();
        matrix->update(kFrame);
        matrix->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        renderer->endFrame();
    }
    state.counters["squares"] = static_cast<double>(matrix->getChildCount());
    matrix->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    LayoutMetrics::destroyInstance();
}

BENCHMARK(BM_WaveFrame)->ArgsProduct({{0, 1}, {0, 1, 3}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (test::installHeadlessDirectorView(64, 64) == nullptr) {
        std::fprintf(stderr, "bench_light_matrix: no surfaceless EGL context\n");
        return 1;
    }
    FileUtils::destroyInstance();
    FileUtils::setDefaultResourceRootPath(resources);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
