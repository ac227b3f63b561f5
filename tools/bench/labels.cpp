// Label cost per frame: N TTF labels whose text changes every frame (as score and timer
// labels do) are laid out, written into their atlas pages and drawn through the renderer into
// a headless drawable. One iteration is one frame; the time reported is CPU time of this
// process per frame, so llvmpipe's rasterising threads are counted too unless they are off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/scene/Node.h"
#include "engine/platform/FrameHeap.h"

namespace {

using namespace engine;

constexpr int kWidth = 640;
constexpr int kHeight = 960;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

GLViewImpl* view = nullptr;

void drawFrame(Node* root)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->beginFrame();
    renderer->clear(ClearFlag::ALL, Color4F(0, 0, 0, 1), 1.0f, 0, 0.0f);
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    view->swapBuffers();
    renderer->endFrame();
}

// Arguments: label count, and whether the labels carry an outline and a shadow.
void BM_LabelsChangingTextEveryFrame(benchmark::State& state)
{
    if (view == nullptr) {
        state.SkipWithError("no headless GL ES 3 context");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    const bool effects = state.range(1) != 0;
    Node* root = Node::create();
    root->retain();
    std::vector<Label*> labels;
    for (int i = 0; i < count; ++i) {
        Label* label = Label::createWithTTF("Score 0", kFont, 20);
        if (label == nullptr) {
            state.SkipWithError("the test font does not load");
            root->release();
            return;
        }
        if (effects) {
            label->enableOutline(Color4B(0, 0, 0, 255), 2);
            label->enableShadow(Color4B(0, 0, 0, 128), Size(2, -2), 0);
        }
        label->setPosition(Vec2(static_cast<float>(40 + (i % 5) * 120), static_cast<float>(20 + (i / 5) * 24)));
        root->addChild(label);
        labels.push_back(label);
    }
    int frame = 0;
    char text[32];
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) {
            std::snprintf(text, sizeof text, "Score %d", frame * 37 + i);
            labels[static_cast<std::size_t>(i)]->setString(text);
        }
        drawFrame(root);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    root->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.counters["labels"] = count;
}
// No labels at all gives the cost of clearing and presenting the frame itself.
BENCHMARK(BM_LabelsChangingTextEveryFrame)
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    engine::FrameHeap::keepFrameMemory();
    // Rasterise on this thread so the CPU time is the frame's own.
    setenv("LP_NUM_THREADS", "0", 0);
    backend::DeviceGL::install();
    std::unique_ptr<EGLHeadlessView> platformView = EGLHeadlessView::create(kWidth, kHeight);
    if (platformView) {
        view = GLViewImpl::createWithPlatformView(std::move(platformView));
        Director::getInstance()->setGLView(view);
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
        Director::getInstance()->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FontAtlasCache::purgeCachedData();
    PoolManager::getInstance()->getCurrentPool()->clear();
    FontFreeType::shutdownFreeType();
    return 0;
}
