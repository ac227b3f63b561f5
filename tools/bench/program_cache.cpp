// Cost of the built-in programs. Making the cache makes the thirty programs without asking the
// driver for anything; a stage is compiled when first asked about and a program linked at its
// first draw. `BM_MakeProgramCache` measures the first, `BM_BuildAllBuiltinPrograms` what
// drawing once with every one of the thirty would cost (every distinct stage compiled once and
// every pair linked). The driver's on-disk shader cache is switched off, so every iteration
// pays what a first launch pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/base/PoolManager.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/ProgramGL.h"

namespace {

using engine::backend::Program;
using engine::backend::ProgramCache;
using engine::backend::ProgramGL;
using engine::backend::ProgramType;

void BM_MakeProgramCache(benchmark::State& state)
{
    if (!engine::backend::Device::getInstance()) {
        state.SkipWithError("no headless GL ES 3 context");
        return;
    }
    for (auto _ : state) {
        ProgramCache::destroyInstance();
        benchmark::DoNotOptimize(Program::getBuiltinProgram(ProgramType::POSITION_TEXTURE_COLOR));
    }
    ProgramCache::destroyInstance();
}
BENCHMARK(BM_MakeProgramCache)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildAllBuiltinPrograms(benchmark::State& state)
{
    if (!engine::backend::Device::getInstance()) {
        state.SkipWithError("no headless GL ES 3 context");
        return;
    }
    for (auto _ : state) {
        ProgramCache::destroyInstance();
        for (uint32_t id = 0; id < static_cast<uint32_t>(ProgramType::CUSTOM); ++id) {
            auto* program = static_cast<ProgramGL*>(Program::getBuiltinProgram(static_cast<ProgramType>(id)));
            benchmark::DoNotOptimize(program->getLinkedProgram());
        }
    }
    ProgramCache::destroyInstance();
}
BENCHMARK(BM_BuildAllBuiltinPrograms)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    engine::backend::DeviceGL::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::backend::Device::destroyInstance();
    engine::PoolManager::destroyInstance();
    return 0;
}
