// The cost of many moving sprites. N sprites showing the four frames of one generated sheet
// drift and bounce across a headless drawable (surfaceless EGL) or, with --window, a real
// window presented as the game presents it; one benchmark iteration is one frame. Each frame
// is timed in thread CPU time twice: to the end of the renderer's batching (moving the
// sprites, the scene visit, sorting, batching and handing the batches to the driver), and to
// the end of the frame with the drawing finished (headless: the pixels are read back; window:
// the frame is presented). The whole frame is timed in wall-clock time as well, which is the
// figure to compare when the software rasteriser runs threads of its own. Each run prints one
// JSON line.
//
// With --null-device the renderer talks to a device that keeps buffers in memory and draws
// nothing, so the first figure is the engine's own work without the driver's vertex
// processing (which the software rasteriser does on the calling thread at each draw call).
//
//   bench_sprites [--null-device]                 1k, 10k and 50k sprites, plain and batched
//   bench_sprites --sprites N [--frames F] [--batch-node] [--null-device]
//       [--width W --height H] [--sprite-size S] [--window] [--nearest] [--clear-color-only]
//       [--dump-frame FILE]
//
// --nearest samples the sheet without filtering; --clear-color-only clears the colour alone
// (the scene uses neither depth nor stencil); --dump-frame writes the last frame's pixels,
// top row first, as a binary PPM. LP_NUM_THREADS is 0 (the rasteriser on the calling thread)
// unless the environment sets it. The usual --benchmark_* options work as well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "engine/platform/ProcessStats.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/platform/sdl/SDLWindowView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/engine/content/SpriteProgram.h"
#include "tests/engine/renderer/RecordingBackend.h"
#include "engine/platform/FrameHeap.h"

namespace {

using namespace engine;

constexpr int kDefaultFrames = 120;
// The first frames build programs and buffers; they are run but not counted.
constexpr int kWarmUpFrames = 5;

struct Options {
    int sprites = 0;  // zero: the default set
    int frames = kDefaultFrames;
    int width = 480;
    int height = 320;
    int spriteSize = 16;
    bool batchNode = false;
    bool nullDevice = false;
    bool window = false;
    bool nearest = false;
    bool clearColorOnly = false;
    std::string dumpFrame;
};

Options g_options;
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

double wallMillis()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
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

// Four S x S frames of different colours in one 4S x S texture, entered in the frame cache
// as a format-2 sheet. The texture is marked premultiplied, as every texture loaded from an
// image file is, so the sprites blend as the game's do; its texels are opaque, so the bytes
// are the same in both forms.
Texture2D* makeSheet()
{
    const uint8_t colours[4][4] = {
        {230, 60, 60, 255}, {60, 200, 80, 255}, {70, 90, 230, 255}, {240, 210, 60, 255}};
    const int side = g_options.spriteSize;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < 4 * side; ++x)
            pixels.insert(pixels.end(), colours[x / side], colours[x / side] + 4);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888,
                          backend::PixelFormat::RGBA8888, 4 * side, side,
                          Size(static_cast<float>(4 * side), static_cast<float>(side)), true);
    texture->autorelease();
    if (g_options.nearest)
        texture->setAliasTexParameters();
    ValueMap frames;
    const std::string size = "{" + std::to_string(side) + "," + std::to_string(side) + "}";
    for (int i = 0; i < 4; ++i) {
        const std::string rect = "{{" + std::to_string(i * side) + ",0}," + size + "}";
        frames["tile-" + std::to_string(i) + ".png"] =
            Value(ValueMap{{"frame", Value(rect)}, {"sourceSize", Value(size)}});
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
        sprite->setPosition(Vec2(static_cast<float>(std::rand() % g_options.width),
                                 static_cast<float>(std::rand() % g_options.height)));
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
        if (p.x < 0.0f || p.x > static_cast<float>(g_options.width))
            m.vx = -m.vx;
        if (p.y < 0.0f || p.y > static_cast<float>(g_options.height))
            m.vy = -m.vy;
        m.sprite->setPosition(p);
    }
}

struct FrameTimes {
    double batched;  // thread CPU milliseconds to the end of batching
    double whole;    // thread CPU milliseconds to the end of the frame
    double wall;     // wall-clock milliseconds to the end of the frame
    unsigned int drawCalls;
    unsigned int indices;  // the renderer counts indices drawn (six per quad)
};

// Writes the pixels, top row first, as a binary PPM.
void dumpFrame(const unsigned char* pixels, int width, int height)
{
    FILE* file = std::fopen(g_options.dumpFrame.c_str(), "wb");
    if (file == nullptr || pixels == nullptr) {
        std::fprintf(stderr, "bench_sprites: cannot write %s\n", g_options.dumpFrame.c_str());
        if (file != nullptr)
            std::fclose(file);
        return;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int i = 0; i < width * height; ++i)
        std::fwrite(pixels + 4 * i, 1, 3, file);
    std::fclose(file);
}

// A window frame ends by being presented, as the game's frames do; a headless frame is read
// back, which is what finishes its drawing.
FrameTimes runFrame(Renderer* renderer, Node* root, std::vector<Mover>& movers, bool last)
{
    FrameTimes times{};
    const bool dump = last && !g_options.dumpFrame.empty();
    CaptureScreenCallbackCommand capture;
    capture.func = [](const unsigned char*, int, int) {};
    if (dump)
        capture.func = dumpFrame;
    const double wallStart = wallMillis();
    const double start = engine::ProcessStats::threadCpuMillis();
    renderer->beginFrame();
    renderer->clearDrawStats();
    if (g_options.clearColorOnly)
        renderer->clear(ClearFlag::COLOR, Color4F(0, 0, 0, 1), 1.0f, 0, 0.0f);
    else
        renderer->clear(ClearFlag::ALL, Color4F(0, 0, 0, 1), 1.0f, 0, 0.0f);
    move(movers);
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    times.batched = engine::ProcessStats::threadCpuMillis() - start;
    times.drawCalls = renderer->getDrawnBatches();
    times.indices = renderer->getDrawnVertices();
    if (!g_options.window || dump) {
        capture.init(0.0f);
        renderer->addCommand(&capture);
        renderer->render();
    }
    if (g_view != nullptr)
        g_view->swapBuffers();
    renderer->endFrame();
    times.whole = engine::ProcessStats::threadCpuMillis() - start;
    times.wall = wallMillis() - wallStart;
    return times;
}

void BM_MovingSprites(benchmark::State& state)
{
    if (!g_ready) {
        state.SkipWithError(g_options.window ? "no window with a GL ES 3 context"
                                             : "no surfaceless EGL context");
        return;
    }
    const auto sprites = static_cast<int>(state.range(0));
    std::vector<Mover> movers;
    Node* root = makeScene(sprites, state.range(1) != 0, &movers);
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (int i = 0; i < kWarmUpFrames; ++i)
        runFrame(renderer, root, movers, false);

    std::vector<double> batched;
    std::vector<double> whole;
    std::vector<double> wall;
    FrameTimes last{};
    const auto frames = static_cast<std::size_t>(state.max_iterations);
    for (auto _ : state) {
        last = runFrame(renderer, root, movers, batched.size() + 1 == frames);
        batched.push_back(last.batched);
        whole.push_back(last.whole);
        wall.push_back(last.wall);
    }
    state.counters["sprites"] = sprites;
    state.counters["update_visit_batch_ms_median"] = percentile(batched, 0.5);
    state.counters["update_visit_batch_ms_p90"] = percentile(batched, 0.9);
    state.counters["frame_ms_median"] = percentile(whole, 0.5);
    state.counters["frame_ms_p90"] = percentile(whole, 0.9);
    state.counters["frame_wall_ms_median"] = percentile(wall, 0.5);
    state.counters["frame_wall_ms_p90"] = percentile(wall, 0.9);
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
            line += ",\"frames\":" + std::to_string(run.iterations) +
                    ",\"width\":" + std::to_string(g_options.width) +
                    ",\"height\":" + std::to_string(g_options.height) +
                    ",\"sprite_size\":" + std::to_string(g_options.spriteSize) +
                    ",\"window\":" + (g_options.window ? "true" : "false") +
                    ",\"nearest\":" + (g_options.nearest ? "true" : "false") +
                    ",\"clear_color_only\":" + (g_options.clearColorOnly ? "true" : "false");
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
        else if (arg == "--width" && hasValue)
            options->width = std::atoi(argv[++i]);
        else if (arg == "--height" && hasValue)
            options->height = std::atoi(argv[++i]);
        else if (arg == "--sprite-size" && hasValue)
            options->spriteSize = std::atoi(argv[++i]);
        else if (arg == "--dump-frame" && hasValue)
            options->dumpFrame = argv[++i];
        else if (arg == "--batch-node")
            options->batchNode = true;
        else if (arg == "--null-device")
            options->nullDevice = true;
        else if (arg == "--window")
            options->window = true;
        else if (arg == "--nearest")
            options->nearest = true;
        else if (arg == "--clear-color-only")
            options->clearColorOnly = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return options->sprites >= 0 && options->frames > 0 && options->width > 0 &&
           options->height > 0 && options->spriteSize > 0 &&
           !(options->window && options->nullDevice);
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
    Mat4::createOrthographicOffCenter(0, static_cast<float>(g_options.width), 0,
                                      static_cast<float>(g_options.height), -1024, 1024,
                                      &projection);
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

void setUpGL()
{
    // The software rasteriser works on this thread, so thread CPU time sees all of it.
    setenv("LP_NUM_THREADS", "0", 0);
    backend::DeviceGL::install();
    std::unique_ptr<PlatformView> platformView;
    if (g_options.window)
        platformView = SDLWindowView::create("bench_sprites", g_options.width, g_options.height);
    else
        platformView = EGLHeadlessView::create(g_options.width, g_options.height);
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
    engine::FrameHeap::keepFrameMemory();
    Options& options = g_options;
    if (!takeOptions(&argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: bench_sprites [--sprites N] [--frames F] [--batch-node] "
                     "[--null-device | --window] [--width W] [--height H] [--sprite-size S] "
                     "[--nearest] [--clear-color-only] [--dump-frame FILE] [--benchmark_...]\n");
        return 2;
    }
    if (options.nullDevice)
        setUpNullDevice();
    else
        setUpGL();
    registerRuns(options);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    JsonLineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
