// The board scene's own frame cost at 750 x 1334: the scene's update (the frame loop with its
// tiles, timers and lists) plus the visit that queues its drawing, in thread CPU milliseconds,
// and the heap allocations of an idle frame. Two runs: the settled board left alone, and the
// board kept busy (a tile popping every 8 frames, pulses switched, a light shake every 32).
// The queued drawing is rendered after the measurement, headless, so it is not counted.
//
//   bench_board_scene [--resources DIR] [--frames N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/platform/ProcessStats.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "tools/bench/HeadlessBench.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

struct Result {
    double medianMs = 0.0;
    double p90Ms = 0.0;
    double allocationsPerFrame = 0.0;
};

Result run(engine::Scene* scene, BaseGameScene* board, int frames, bool busy)
{
    using namespace engine;
    constexpr float dt = 1.0f / 60.0f;
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    long allocations = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (busy) {
            if (frame % 8 == 0) {
                ArtifactTile* tile = board->getTile((frame / 8) % 4, (frame / 32) % 4);
                tile->startPop(0.5f);
                if (tile->isPulsing())
                    tile->stopPulse();
                else
                    tile->startPulse();
            }
            if (frame % 32 == 0)
                board->shakeScreen(1);
        }
        renderer->beginFrame();
        g_allocations = 0;
        g_counting = true;
        const double start = engine::ProcessStats::threadCpuMillis();
        board->update(dt);
        scene->visit(renderer, Mat4::IDENTITY, 0);
        times.push_back(engine::ProcessStats::threadCpuMillis() - start);
        g_counting = false;
        allocations += g_allocations;
        renderer->render();
        renderer->endFrame();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    return {percentile(times, 0.5), percentile(times, 0.9), static_cast<double>(allocations) / frames};
}

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
    }
    if (!bench::openHeadlessWindow("bench_board_scene", resources))
        return 1;
    bench::loadSkinSheets();

    engine::Scene* scene = BaseGameScene::createScene(nlohmann::json::object());
    scene->retain();
    BaseGameScene* board = nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<BaseGameScene*>(child))
            board = layer;
    if (board == nullptr) {
        std::fprintf(stderr, "bench_board_scene: the board did not initialise\n");
        return 1;
    }
    // The opening drop, the clear of the all-squares opening grid and its refill, then a short
    // warm-up.
    run(scene, board, 360, false);
    const Result idle = run(scene, board, frames, false);
    const Result busy = run(scene, board, frames, true);
    std::printf("{\"bench\":\"board_scene\",\"run\":\"idle\",\"frames\":%d,\"update_visit_ms_median\":%.4f,"
                "\"update_visit_ms_p90\":%.4f,\"allocations_per_frame\":%.2f}\n",
        frames, idle.medianMs, idle.p90Ms, idle.allocationsPerFrame);
    std::printf("{\"bench\":\"board_scene\",\"run\":\"busy\",\"frames\":%d,\"update_visit_ms_median\":%.4f,"
                "\"update_visit_ms_p90\":%.4f,\"allocations_per_frame\":%.2f}\n",
        frames, busy.medianMs, busy.p90Ms, busy.allocationsPerFrame);
    scene->release();
    return 0;
}
