// One frame of the tutorial's first guided step at 750 x 1334 with the mascot out: the
// scheduler's step (the scene's frame loop, which redraws the mascot's window-sized shadow
// texture and renders it at once, and the mascot's actions), the visit that queues the
// frame's drawing and the render of it, in thread CPU milliseconds. The shadow pass alone
// (clear, draw the mascot into the texture, render) is measured apart, to tell how much of
// the frame it takes. llvmpipe rasterises on this thread when a frame's commands are flushed,
// so both measures run to the frame's end.
//
//   bench_tutorial_frame [--resources DIR] [--frames N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ProcessStats.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/Snake.h"
#include "tools/bench/TutorialBench.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

double percentile90(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

void frame(engine::Scene* scene)
{
    bench::drawTutorialFrame(scene, kDt);
}

} // namespace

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
    if (!bench::openHeadlessWindow("bench_tutorial_frame", resources))
        return 1;
    engine::Scene* scene = nullptr;
    TutorialSceneP* tutorial = bench::enterTutorial("bench_tutorial_frame", 1, &scene);
    if (tutorial == nullptr)
        return 1;
    tutorial->onTransitionInFinished();
    // The opening drop, the first board and the mascot's entrance.
    for (int i = 0; i < 600 && (tutorial->getSnake() == nullptr || tutorial->getSnake()->getState() != Snake::kIdle); ++i)
        frame(scene);
    if (tutorial->getSnake() == nullptr || tutorial->getSnakeShadow() == nullptr) {
        std::fprintf(stderr, "bench_tutorial_frame: the mascot did not come in\n");
        return 1;
    }

    std::vector<double> frameTimes;
    for (int i = 0; i < frames; ++i) {
        const double start = engine::ProcessStats::threadCpuMillis();
        frame(scene);
        frameTimes.push_back(engine::ProcessStats::threadCpuMillis() - start);
    }

    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    Snake* snake = tutorial->getSnake();
    engine::RenderTexture* shadow = tutorial->getSnakeShadow();
    std::vector<double> shadowTimes;
    for (int i = 0; i < frames; ++i) {
        renderer->beginFrame();
        const double start = engine::ProcessStats::threadCpuMillis();
        shadow->beginWithClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        snake->visit();
        shadow->end();
        renderer->render();
        // The flush at the frame's end is where llvmpipe rasterises.
        renderer->endFrame();
        shadowTimes.push_back(engine::ProcessStats::threadCpuMillis() - start);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    const double frameMedian = bench::medianOf(frameTimes);
    const double shadowMedian = bench::medianOf(shadowTimes);
    std::printf("{\"bench\":\"tutorial_frame\",\"frames\":%d,\"frame_ms_median\":%.4f,\"frame_ms_p90\":%.4f,"
                "\"shadow_pass_ms_median\":%.4f,\"shadow_share\":%.3f}\n",
        frames, frameMedian, percentile90(frameTimes), shadowMedian,
        frameMedian > 0.0 ? shadowMedian / frameMedian : 0.0);
    scene->release();
    return 0;
}
