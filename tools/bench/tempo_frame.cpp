// One frame of a tempo run at 750 x 1334: the scene's update (the board's frame loop, tempo
// time moving the fill and splitting the light matrix, the heads-up display's animations, the
// speed-change banner while one shows) plus the visit that queues its drawing, in thread CPU
// milliseconds. A match of a non-target row every second keeps the fill from timing out and
// meets the levels' goals, so the banner comes up every few seconds; the frames with it showing
// are also reported apart. The queued drawing is rendered after the measurement, headless.
//
//   bench_tempo_frame [--resources DIR] [--frames N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/platform/ProcessStats.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "tools/bench/HeadlessBench.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// A match of three along the bottom row, of a type that is not the target.
void matchOffTarget(TimeAttackGameScene* run)
{
    const TileType type = run->getTargetType() == TileType::square ? TileType::triangle : TileType::square;
    std::vector<ClearTile> cells;
    for (int column = 0; column < 3; ++column)
        cells.push_back(ClearTile{run->getTile(0, column), 0, column, 0});
    run->onMatched(type, cells, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    int frames = 1200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
    }
    if (!bench::openHeadlessWindow("bench_tempo_frame", resources))
        return 1;
    bench::loadSkinSheets();

    engine::Scene* scene = TimeAttackGameScene::createScene(TempoMode::infinite, TempoTrackType::vesk1);
    scene->retain();
    TimeAttackGameScene* run = nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<TimeAttackGameScene*>(child))
            run = layer;
    if (run == nullptr) {
        std::fprintf(stderr, "bench_tempo_frame: the run did not initialise\n");
        return 1;
    }

    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    std::vector<double> all;
    std::vector<double> banner;
    // The opening drop first, then the measured frames.
    const int warmUp = 120;
    for (int frame = 0; frame < warmUp + frames; ++frame) {
        if (frame >= warmUp && frame % 60 == 0)
            matchOffTarget(run);
        renderer->beginFrame();
        const bool showing = run->getSpeedChangeEffect() != nullptr;
        const double start = engine::ProcessStats::threadCpuMillis();
        run->update(kDt);
        scene->visit(renderer, engine::Mat4::IDENTITY, 0);
        const double spent = engine::ProcessStats::threadCpuMillis() - start;
        renderer->render();
        renderer->endFrame();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        if (frame < warmUp)
            continue;
        all.push_back(spent);
        if (showing)
            banner.push_back(spent);
    }
    std::printf("{\"bench\":\"tempo_frame\",\"frames\":%d,\"levels\":%d,\"update_visit_ms_median\":%.4f,"
                "\"update_visit_ms_p90\":%.4f,\"banner_frames\":%zu,\"banner_ms_median\":%.4f}\n",
        frames, run->getLevelIndex() + 1, percentile(all, 0.5), percentile(all, 0.9), banner.size(),
        percentile(banner, 0.5));
    scene->release();
    return 0;
}
