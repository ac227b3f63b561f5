// The cost of the tile skins: building the sixteen skins of a board (one per kind, as a board
// rebuilds them on a re-skin) in each family, and one frame update of sixteen skins with
// their animations running (a blocking pop and the pulse). Sprites need textures, so the
// sheets are loaded into a headless GL device first; nothing is drawn.
//
//   bench_skins [--resources DIR]   DIR defaults to the build's resources folder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "game/visual/Skin12.h"
#include "game/visual/SkinTilvan.h"
#include "game/visual/SkinTilvan8.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace {

using namespace engine;

constexpr int kKinds = 16;
constexpr float kSide = 80.0f;
constexpr float kInset = 4.0f;

template <typename Skin>
std::vector<Skin*> buildBoard()
{
    std::vector<Skin*> skins;
    for (int kind = 0; kind < kKinds; ++kind) {
        auto* skin = new Skin();
        skin->init(static_cast<TileType>(kind), 0, Size(kSide, kSide), 2, -1, kInset, (kSide - 2 * kInset) / 320.0f);
        skins.push_back(skin);
    }
    return skins;
}

template <typename Skin>
void release(std::vector<Skin*>& skins)
{
    for (Skin* skin : skins)
        skin->release();
    skins.clear();
}

template <typename Skin>
void BM_BuildBoard(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Skin*> skins = buildBoard<Skin>();
        benchmark::DoNotOptimize(skins.data());
        release(skins);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kKinds);
}

template <typename Skin>
void BM_UpdateBoard(benchmark::State& state)
{
    std::vector<Skin*> skins = buildBoard<Skin>();
    PoolManager::getInstance()->getCurrentPool()->clear();
    int frame = 0;
    for (auto _ : state) {
        // Every half second the whole board blocks again, so the pops keep running.
        if (frame++ % 30 == 0)
            for (Skin* skin : skins) {
                skin->setCountState(0, 0, -1, true);
                skin->refreshState();
                skin->startPulse();
            }
        for (Skin* skin : skins)
            skin->update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kKinds);
    release(skins);
}

BENCHMARK_TEMPLATE(BM_BuildBoard, SkinTilvan);
BENCHMARK_TEMPLATE(BM_BuildBoard, SkinTilvan8);
BENCHMARK_TEMPLATE(BM_BuildBoard, Skin12);
BENCHMARK_TEMPLATE(BM_UpdateBoard, SkinTilvan);
BENCHMARK_TEMPLATE(BM_UpdateBoard, Skin12);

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
        std::fprintf(stderr, "bench_skins: no surfaceless EGL context\n");
        return 1;
    }
    FileUtils::setDefaultResourceRootPath(resources);
    for (const char* sheet :
         {"tilvan-sheet.plist", "skin12-sheet.plist", "ResourcesX/hallowseve-skin.plist", "ResourcesX/autumn-skin.plist"})
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
