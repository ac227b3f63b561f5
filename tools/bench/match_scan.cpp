// What the board's rules cost apart from any drawing: one resolution's scanning part (both
// directions, repeated while used halves are removed) on a settled board and on boards with
// runs, and the long form of the rules' soak: random line moves, each settled (resolutions,
// falls, refills), with the board checked after every one. A failed check is printed and the
// program exits with 1.
//
//   bench_match_scan [--benchmark_* options]
#include "game/board/BoardModel.h"
#include "game/board/MatchScan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

TileState whole(int type)
{
    TileState state;
    state.type = static_cast<TileType>(type);
    return state;
}

// Top row first; "a/b:L" is type a split with b in layout L.
ScanGrid gridFrom(const std::vector<std::string>& topFirst)
{
    ScanGrid grid(4, 4);
    for (int r = 0; r < 4; ++r) {
        std::stringstream line(topFirst[static_cast<std::size_t>(r)]);
        std::string token;
        for (int column = 0; std::getline(line, token, ','); ++column) {
            TileState state = whole(std::stoi(token));
            if (const auto slash = token.find('/'); slash != std::string::npos) {
                state.splitType = static_cast<TileType>(std::stoi(token.substr(slash + 1)));
                state.splitLayout = std::stoi(token.substr(token.find(':') + 1));
            }
            grid.at(3 - r, column).state = state;
        }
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

// One random line move and everything it sets off, on a board of every kind of tile.
void BM_MoveAndSettle(benchmark::State& state)
{
    BoardModel model(4, 4, ScanRules{}, 20261214u);
    model.fillWithoutRuns();
    std::mt19937 moves(7);
    long refills = 0;
    for (auto _ : state) {
        model.moveLine(static_cast<int>(moves() % 2), static_cast<int>(moves() % 4), 1 + static_cast<int>(moves() % 3));
        refills += model.settle().refills;
    }
    state.counters["refills/move"] = benchmark::Counter(static_cast<double>(refills) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MoveAndSettle)->Unit(benchmark::kMicrosecond);

// The long soak: every settled board holds one tile a cell, nothing left to clear, and no
// refill ever drew from an empty pool.
bool soak(int moves)
{
    BoardModel model(4, 4, ScanRules{}, 424242u);
    model.fillWithoutRuns();
    const char* const kinds[] = {"0/2:0", "6", "7", "14", "1/3:2", "2/0:1", "3/1:3", "13"};
    std::mt19937 random(99);
    for (int move = 0; move < moves; ++move) {
        // Now and then a special tile drops into a random cell.
        if (move % 50 == 0) {
            const std::string kind = kinds[random() % 8];
            TileState state = whole(std::stoi(kind));
            if (const auto slash = kind.find('/'); slash != std::string::npos) {
                state.splitType = static_cast<TileType>(std::stoi(kind.substr(slash + 1)));
                state.splitLayout = std::stoi(kind.substr(kind.find(':') + 1));
            }
            state.number = kind == "14" ? 1 : 2;
            model.setTile(static_cast<int>(random() % 4), static_cast<int>(random() % 4), state);
        }
        model.moveLine(static_cast<int>(random() % 2), static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 3));
        const BoardModel::SettleReport report = model.settle();
        std::set<std::uintptr_t> identities;
        bool cellsClean = true;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const ScanTile& tile = model.grid().at(row, column);
                cellsClean &= !tile.clearing && !tile.vacated;
                identities.insert(tile.identity);
            }
        ScanGrid copy = model.grid();
        MatchPass pass;
        MatchCounters counters;
        std::mt19937 unused(0);
        for (int direction : {0, 1})
            scanForMatches(copy, direction, false, ScanRules{}, unused, pass, counters);
        const char* failure = !report.settled                      ? "never settled"
                              : report.poolEverEmpty               ? "a refill drew from an empty pool"
                              : !model.grid().queue.empty()        ? "cells left queued"
                              : !cellsClean                        ? "a tile left clearing or vacated"
                              : identities.size() != 16u           ? "a tile in two cells"
                              : !copy.queue.empty()                ? "a run left on the board"
                                                                   : nullptr;
        if (failure != nullptr) {
            std::fprintf(stderr, "bench_match_scan: after move %d of the soak, %s\n", move, failure);
            for (int row = 3; row >= 0; --row) {
                for (int column = 0; column < 4; ++column) {
                    const TileState& state = model.grid().at(row, column).state;
                    std::fprintf(stderr, " %2d/%2d:%2d#%d", static_cast<int>(state.type),
                        static_cast<int>(state.splitType), state.splitLayout, state.number);
                }
                std::fprintf(stderr, "\n");
            }
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int kSoakMoves = 200000;
    if (!soak(kSoakMoves))
        return 1;
    std::printf("{\"bench\":\"match_scan\",\"soak_moves\":%d,\"soak\":\"clean\"}\n", kSoakMoves);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
