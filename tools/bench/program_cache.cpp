// Start-up cost of the built-in programs: each iteration builds all thirty (compiling every
// distinct stage once and linking every pair) from nothing, as the first node that asks for a
// built-in program does. The driver's on-disk shader cache is switched off, so every
// iteration pays what a first launch pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/base/PoolManager.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace {

using engine::backend::Program;
using engine::backend::ProgramCache;
using engine::backend::ProgramType;

void BM_BuildAllBuiltinPrograms(benchmark::State& state)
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
