// What the board's rules cost apart from any drawing: one resolution's scanning part (both
// directions, repeated while used halves are removed) on a settled board and on boards with
// runs, and a random line move on the board scene with every frame it sets off. Before the
// measurements the program plays the long soak of the scene's own rules: random line moves
// made through the scene's touch handlers, each run through the scene's frames until the board
// takes a touch again, with the board checked after every one. A failed check is printed with
// the board and the program exits with 1.
//
//   bench_match_scan [--resources DIR] [--moves N] [--benchmark_* options]
#include "game/board/MatchScan.h"
#include "tests/game/board/BoardSoak.h"
#include "tests/game/board/TileTokens.h"
#include "tools/bench/HeadlessBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Top row first, in the tokens of the board tests ("a/b:L" is type a split with b in layout L).
ScanGrid gridFrom(const std::vector<std::string>& topFirst)
{
    ScanGrid grid(4, 4);
    for (int r = 0; r < 4; ++r) {
        std::stringstream line(topFirst[static_cast<std::size_t>(r)]);
        std::string token;
        for (int column = 0; std::getline(line, token, ','); ++column)
            grid.at(3 - r, column).state = parseTileToken(token);
    }
    return grid;
}

const std::vector<std::vector<std::string>> kBoards{
    // Settled: nothing to find.
    {"0,1,2,3", "1,2,3,0", "2,3,0,1", "3,0,1,2"},
    // An L of five.
    {"2,3,2,3", "0,2,3,2", "0,3,2,3", "0,0,0,1"},
    // A run whose split half, once removed, completes a second run: two passes.
    {"3,4,1,2", "0,3,4,1", "0,2,3,4", "0/1:3,1,1,2"},
};

void BM_ResolutionScan(benchmark::State& state)
{
    const ScanGrid board = gridFrom(kBoards[static_cast<std::size_t>(state.range(0))]);
    std::mt19937 random(1);
    const ScanRules rules;
    for (auto _ : state) {
        ScanGrid grid = board;
        MatchPass pass;
        MatchCounters counters;
        runMatchPasses(grid, rules, random, pass, counters, {});
        benchmark::DoNotOptimize(pass.runs.data());
    }
    state.SetLabel(state.range(0) == 0 ? "settled" : state.range(0) == 1 ? "L of five" : "two passes");
}
BENCHMARK(BM_ResolutionScan)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One random line move on the board scene and every frame it sets off until the board takes
// a touch again (specials dropped in every 50 moves, as in the soak).
void BM_MoveAndSettle(benchmark::State& state)
{
    engine::test::BoardSoak soak(7u);
    for (auto _ : state)
        if (const char* fault = soak.playMove()) {
            state.SkipWithError(fault);
            break;
        }
    state.counters["refills/move"] =
        benchmark::Counter(static_cast<double>(soak.board()->refills) / static_cast<double>(soak.moves()));
}
BENCHMARK(BM_MoveAndSettle)->Unit(benchmark::kMicrosecond);

bool soak(long moves)
{
    engine::test::BoardSoak soak(424242u);
    for (long move = 0; move < moves; ++move) {
        if (const char* fault = soak.playMove()) {
            std::fprintf(stderr, "bench_match_scan: after move %ld of the soak, %s\n%s", move, fault,
                soak.board()->describe().c_str());
            return false;
        }
    }
    std::printf("{\"bench\":\"match_scan\",\"soak_moves\":%ld,\"soak\":\"clean\",\"runs\":%ld,\"refills\":%ld,"
                "\"rescues\":%ld}\n",
        moves, soak.board()->runs, soak.board()->refills, soak.rescues());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    long moves = 200000;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc)
            moves = std::max(0L, std::atol(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    if (!bench::openHeadlessWindow("bench_match_scan", resources))
        return 1;
    bench::loadSkinSheets();
    if (!soak(moves))
        return 1;
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
