// The CPU cost of many moving sprites. N sprites showing the four frames of one generated sheet
// drift and bounce across a headless drawable (surfaceless EGL; Mesa's software rasteriser on
// the calling thread); one benchmark iteration is one frame. Each frame is timed in thread CPU
// time twice: to the end of the renderer's batching (moving the sprites, the scene visit,
// sorting, batching and handing the batches to the driver), and to the end of the frame with
// the drawing finished (the pixels are read back). Each run prints one JSON line.
//
// With --null-device the renderer talks to a device that keeps buffers in memory and draws
// nothing, so the first figure is the engine's own work without the driver's vertex
// processing (which the software rasteriser does on the calling thread at each draw call).
//
//   bench_sprites [--null-device]                 1k, 10k and 50k sprites, plain and batched
//   bench_sprites --sprites N [--frames F] [--batch-node] [--null-device]
//
// The usual --benchmark_* options (filter, repetitions, out) work as well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/engine/content/SpriteProgram.h"
#include "tests/engine/renderer/RecordingBackend.h"

namespace {

using namespace engine;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kDefaultFrames = 120;
// The first frames build programs and buffers; they are run but not counted.
constexpr int kWarmUpFrames = 5;

GLViewImpl* g_view = nullptr;  // null with the null device
bool g_ready = false;
const char* g_deviceName = "gl";

class NullDevice : public backend::test::RecordingDevice {
public:
    backend::Program* newProgram(const std::string&, const std::string&) override
    {
        return new test::SpriteProgram();
    }
};

struct Mover {
    Sprite* sprite;
    float vx;
    float vy;
};

double threadMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Four 16 x 16 frames of different colours in one 64 x 16 texture, entered in the frame cache
// as a format-2 sheet.
Texture2D* makeSheet()
{
    const uint8_t colours[4][4] = {
        {230, 60, 60, 255}, {60, 200, 80, 255}, {70, 90, 230, 255}, {240, 210, 60, 255}};
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(pixels.end(), colours[x / 16], colours[x / 16] + 4);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888,
                          backend::PixelFormat::RGBA8888, 64, 16, Size(64, 16), false);
    texture->autorelease();
    ValueMap frames;
    for (int i = 0; i < 4; ++i) {
        char rect[32];
        std::snprintf(rect, sizeof rect, "{{%d,0},{16,16}}", i * 16);
        frames["tile-" + std::to_string(i) + ".png"] =
            Value(ValueMap{{"frame", Value(rect)}, {"sourceSize", Value("{16,16}")}});
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        ValueMap{{"frames", Value(frames)}, {"metadata", Value(ValueMap{{"format", Value(2)}})}},
        texture, "bench.plist");
    return texture;
}

// The root of the moving sprites, retained; the movers point into it.
Node* makeScene(int sprites, bool batchNode, std::vector<Mover>* movers)
{
    Texture2D* sheet = makeSheet();
    Node* root = Node::create();
    root->retain();
    Node* parent = root;
    if (batchNode) {
        parent = SpriteBatchNode::createWithTexture(sheet, sprites);
        root->addChild(parent);
    }
    std::srand(7);
    for (int i = 0; i < sprites; ++i) {
        Sprite* sprite =
            Sprite::createWithSpriteFrameName("tile-" + std::to_string(i % 4) + ".png");
        sprite->setPosition(Vec2(static_cast<float>(std::rand() % kWidth),
                                 static_cast<float>(std::rand() % kHeight)));
        parent->addChild(sprite);
        movers->push_back({sprite, static_cast<float>(std::rand() % 7 - 3) + 0.5f,
                           static_cast<float>(std::rand() % 7 - 3) + 0.5f});
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

void move(std::vector<Mover>& movers)
{
    for (Mover& m : movers) {
        Vec2 p = m.sprite->getPosition();
        p.x += m.vx;
        p.y += m.vy;
        if (p.x < 0.0f || p.x > static_cast<float>(kWidth))
            m.vx = -m.vx;
        if (p.y < 0.0f || p.y > static_cast<float>(kHeight))
            m.vy = -m.vy;
        m.sprite->setPosition(p);
    }
}

struct FrameTimes {
    double batched;  // milliseconds to the end of batching
    double whole;    // milliseconds to the end of the frame
    unsigned int drawCalls;
    unsigned int indices;  // the renderer counts indices drawn (six per quad)
};

FrameTimes runFrame(Renderer* renderer, Node* root, std::vector<Mover>& movers)
{
    FrameTimes times{};
    CaptureScreenCallbackCommand capture;
    capture.func = [](const unsigned char*, int, int) {};
    const double start = threadMillis();
    renderer->beginFrame();
    renderer->clearDrawStats();
    renderer->clear(ClearFlag::ALL, Color4F(0, 0, 0, 1), 1.0f, 0, 0.0f);
    move(movers);
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    times.batched = threadMillis() - start;
    times.drawCalls = renderer->getDrawnBatches();
    times.indices = renderer->getDrawnVertices();
    capture.init(0.0f);
    renderer->addCommand(&capture);
    renderer->render();
    if (g_view != nullptr)
        g_view->swapBuffers();
    renderer->endFrame();
    times.whole = threadMillis() - start;
    return times;
}

void BM_MovingSprites(benchmark::State& state)
{
    if (!g_ready) {
        state.SkipWithError("no surfaceless EGL context");
        return;
    }
    const auto sprites = static_cast<int>(state.range(0));
    std::vector<Mover> movers;
    Node* root = makeScene(sprites, state.range(1) != 0, &movers);
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (int i = 0; i < kWarmUpFrames; ++i)
        runFrame(renderer, root, movers);

    std::vector<double> batched;
    std::vector<double> whole;
    FrameTimes last{};
    for (auto _ : state) {
        last = runFrame(renderer, root, movers);
        batched.push_back(last.batched);
        whole.push_back(last.whole);
    }
    state.counters["sprites"] = sprites;
    state.counters["update_visit_batch_ms_median"] = percentile(batched, 0.5);
    state.counters["update_visit_batch_ms_p90"] = percentile(batched, 0.9);
    state.counters["frame_ms_median"] = percentile(whole, 0.5);
    state.counters["frame_ms_p90"] = percentile(whole, 0.9);
    state.counters["draw_calls_per_frame"] = last.drawCalls;
    state.counters["vertices_per_frame"] = last.indices / 6 * 4;
    state.counters["indices_per_frame"] = last.indices;

    root->release();
    SpriteFrameCache::destroyInstance();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// One JSON line per run, in place of the console table: the figures the README records.
class JsonLineReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            std::string line = "{\"bench\":\"" + run.benchmark_name() + "\",\"device\":\"" +
                               g_deviceName + "\"";
            if (run.error_occurred) {
                line += ",\"error\":\"" + run.error_message + "\"}";
                std::printf("%s\n", line.c_str());
                continue;
            }
            line += ",\"frames\":" + std::to_string(run.iterations);
            char number[64];
            for (const auto& [name, counter] : run.counters) {
                const double value = counter.value;
                std::snprintf(number, sizeof number, value == std::floor(value) ? "%.0f" : "%.3f",
                              value);
                line += ",\"" + name + "\":" + number;
            }
            line += "}";
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
};

struct Options {
    int sprites = 0;  // zero: the default set
    int frames = kDefaultFrames;
    bool batchNode = false;
    bool nullDevice = false;
};

// Takes this program's own options out of argv, leaving Google Benchmark's.
bool takeOptions(int* argc, char** argv, Options* options)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < *argc;
        if (arg == "--sprites" && hasValue)
            options->sprites = std::atoi(argv[++i]);
        else if (arg == "--frames" && hasValue)
            options->frames = std::atoi(argv[++i]);
        else if (arg == "--batch-node")
            options->batchNode = true;
        else if (arg == "--null-device")
            options->nullDevice = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return options->sprites >= 0 && options->frames > 0;
}

void registerRuns(const Options& options)
{
    auto* bench = benchmark::RegisterBenchmark("sprites", BM_MovingSprites);
    bench->ArgNames({"n", "batch"})
        ->Iterations(options.frames)
        ->Unit(benchmark::kMillisecond);
    if (options.sprites > 0) {
        bench->Args({options.sprites, options.batchNode ? 1 : 0});
        return;
    }
    for (int batch : {0, 1})
        for (int n : {1000, 10000, 50000})
            bench->Args({n, batch});
}

void loadProjection()
{
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &projection);
    Director::getInstance()->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
}

void setUpNullDevice()
{
    backend::Device::setInstance(new NullDevice());
    Director::getInstance()->getRenderer()->init();
    loadProjection();
    g_deviceName = "null";
    g_ready = true;
}

void setUpHeadlessGL()
{
    // The software rasteriser works on this thread, so thread CPU time sees all of it.
    setenv("LP_NUM_THREADS", "0", 0);
    backend::DeviceGL::install();
    std::unique_ptr<EGLHeadlessView> platformView = EGLHeadlessView::create(kWidth, kHeight);
    if (!platformView)
        return;
    g_view = GLViewImpl::createWithPlatformView(std::move(platformView));
    Director::getInstance()->setGLView(g_view);
    loadProjection();
    g_ready = true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!takeOptions(&argc, argv, &options)) {
        std::fprintf(stderr, "usage: bench_sprites [--sprites N] [--frames F] [--batch-node] "
                             "[--null-device] [--benchmark_...]\n");
        return 2;
    }
    if (options.nullDevice)
        setUpNullDevice();
    else
        setUpHeadlessGL();
    registerRuns(options);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    JsonLineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
