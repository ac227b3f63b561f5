#include "tests/game/modes/venture/ExplorePlayer.h"

#include "game/board/LineMoves.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const LineSlideChoice kSlides[] = {{true, 0, 1}, {true, 0, 2}, {true, 0, -1}, {true, 1, 1}, {true, 1, 2},
    {true, 1, -1}, {true, 2, 1}, {true, 2, 2}, {true, 2, -1}, {true, 3, 1}, {true, 3, 2}, {true, 3, -1},
    {false, 0, 1}, {false, 0, 2}, {false, 0, -1}, {false, 1, 1}, {false, 1, 2}, {false, 1, -1}, {false, 2, 1},
    {false, 2, 2}, {false, 2, -1}, {false, 3, 1}, {false, 3, 2}, {false, 3, -1}};

ScanTile& cellOf(ScanGrid& grid, bool row, int line, int k)
{
    return row ? grid.at(line, k) : grid.at(k, line);
}

// The lines a slide of `line` takes along: those its tiles' links tie to it.
std::vector<int> linkedLines(const ScanGrid& grid, bool row, int line)
{
    return walkLinkedLines(line, 4, [&grid, row](int index, bool forward) {
        const int side = row ? (forward ? 3 : 4) : (forward ? 2 : 1);
        for (int k = 0; k < 4; ++k) {
            const ScanTile& tile = row ? grid.at(index, k) : grid.at(k, index);
            if (tile.state.connectionDirection == side)
                return true;
        }
        return false;
    });
}

} // namespace

ExplorePlayer::ExplorePlayer(unsigned seed, int numberOfTypes)
    : _random(seed)
{
    _rules.numberOfTypes = numberOfTypes;
}

ExplorePlayer::Outcome ExplorePlayer::play(const ScanGrid& grid, const LineSlideChoice& slide)
{
    Outcome outcome;
    outcome.after = grid;
    ScanGrid& after = outcome.after;
    const auto axis = slide.row ? MoveDirection::row : MoveDirection::column;
    int spent = 0;
    for (const int line : linkedLines(grid, slide.row, slide.line)) {
        std::vector<ScanTile> tiles;
        for (int k = 0; k < 4; ++k) {
            ScanTile tile = cellOf(after, slide.row, line, k);
            if (!tile.state.canMoveInDirection(axis))
                return outcome;
            // A tile brought to its last axis costs, one locked both ways costs more; a bomb,
            // which no run of three ever clears, locks its lines for good.
            const int cost = tile.state.type == TileType::silent ? 8 : 1;
            if (tile.state.useMove(axis) && tile.state.number <= 0)
                spent += cost * (tile.state.number == 0 ? 3 : 8);
            tile.pending = true;
            tiles.push_back(tile);
        }
        const std::vector<ScanTile> turned = rotateLine(tiles, slide.shift);
        for (int k = 0; k < 4; ++k)
            cellOf(after, slide.row, line, k) = turned[static_cast<std::size_t>(k)];
    }
    outcome.legal = true;
    outcome.worth = clearsOf(after, slide.row ? 0 : 1) - spent;
    // What is left for the next slide: the cleared cells wait for tiles the player cannot know.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            ScanTile& tile = after.at(row, column);
            if (tile.clearing) {
                // Whatever comes there comes with a new tile's moves, so the cell holds no line up.
                tile.vacated = true;
                tile.state.number = 2;
                tile.state.firstBlockedDirection = MoveDirection::none;
                tile.state.connectionDirection = 0;
            }
            tile.clearing = false;
            tile.pending = false;
        }
    after.queue.clear();
    return outcome;
}

double ExplorePlayer::clearsOf(ScanGrid& scanned, int axis)
{
    // A cross run deals a whole new board: worth most when the tiles are out of moves, and kept
    // until then, since the crosses on a board make one such run at most.
    int spentTiles = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const TileState& state = scanned.at(row, column).state;
            const bool locking = state.type == TileType::silent || state.number < 0;
            spentTiles += locking ? 2 : state.number == 0 ? 1 : 0;
        }
    std::mt19937 reveals = _random;
    MatchPass pass;
    MatchCounters counters;
    _rules.lastMoveAxis = axis;
    runMatchPasses(scanned, _rules, reveals, pass, counters, {});
    int cleared = 0;
    for (const ScanRun& run : pass.runs)
        cleared += static_cast<int>(run.size());
    const double crossRun = pass.cross ? 10.0 + 30.0 * spentTiles - kCrossesKept : 0.0;
    return 10.0 * cleared + crossRun + 6.0 * counters.mysteryMatches;
}

PowerUpAim ExplorePlayer::shortestOfMoves(const ScanGrid& grid)
{
    std::vector<PowerUpAim> shortest;
    int fewest = 1000;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const TileState& state = grid.at(row, column).state;
            // A tile that can still move along one axis counts half a move.
            const int moves = 2 * state.number + (state.canMoveInDirection(MoveDirection::row) ||
                                                     state.canMoveInDirection(MoveDirection::column)
                                                     ? 1
                                                     : 0);
            if (moves < fewest) {
                fewest = moves;
                shortest.clear();
            }
            if (moves == fewest)
                shortest.push_back({row, column});
        }
    return shortest[_random() % shortest.size()];
}

std::optional<PowerUpAim> ExplorePlayer::aim(const ScanGrid& grid, PowerUpType type, bool stuck)
{
    const int kind = static_cast<int>(type);
    const bool shape = kind <= 3 || (kind >= 100 && kind <= 103);
    const bool swap = type == PowerUpType::swapHorizontal || type == PowerUpType::swapVertical;
    if (type == PowerUpType::swapAll || type == PowerUpType::none)
        return std::nullopt;
    if (shape || swap) {
        std::optional<PowerUpAim> best;
        double bestWorth = 0;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                ScanGrid changed = grid;
                if (shape) {
                    ScanTile& tile = changed.at(row, column);
                    if (tile.state.splitLayout != -1 || static_cast<int>(tile.state.type) > 4)
                        continue;
                    tile.state.type = static_cast<TileType>(kind % 100);
                    tile.pending = true;
                } else {
                    const int otherRow = type == PowerUpType::swapVertical ? row + 1 : row;
                    const int otherColumn = type == PowerUpType::swapHorizontal ? column + 1 : column;
                    if (!changed.contains(otherRow, otherColumn))
                        continue;
                    std::swap(changed.at(row, column), changed.at(otherRow, otherColumn));
                }
                const double worth = clearsOf(changed, 0);
                if (worth > bestWorth) {
                    bestWorth = worth;
                    best = PowerUpAim{row, column};
                }
            }
        if (best || !stuck)
            return best;
    }
    if (!stuck && type != PowerUpType::destroy && type != PowerUpType::destroyAll)
        return std::nullopt;
    return shortestOfMoves(grid);
}

// How much room the board leaves: a line has as many slides left as its most worn tile, and a
// board whose lines are all locked is lost. A line's first slides left count the most.
double ExplorePlayer::roomOf(const ScanGrid& grid)
{
    static const double kSlidesLeftWorth[] = {-30, 0, 7.5, 10.5, 12};
    double room = 0;
    for (int line = 0; line < 4; ++line)
        for (const bool row : {true, false}) {
            const auto axis = row ? MoveDirection::row : MoveDirection::column;
            int least = 4;
            for (int k = 0; k < 4; ++k) {
                const ScanTile& tile = row ? grid.at(line, k) : grid.at(k, line);
                if (tile.vacated)
                    continue;
                const TileState& state = tile.state;
                const int left = state.number >= 1 ? state.number + 1 : state.canMoveInDirection(axis) ? 1 : 0;
                least = std::min(least, left);
            }
            room += kSlidesLeftWorth[least];
        }
    return room;
}

// The best worth of the next `depth` slides from the grid, each slide after the first
// discounted, since the tiles dealt in between are unknown; the room left is what the last one
// is judged by. Only the slides that look best a slide ahead are followed further.
double ExplorePlayer::bestAhead(const ScanGrid& grid, int depth)
{
    std::vector<std::pair<double, Outcome>> outcomes;
    for (const LineSlideChoice& slide : kSlides) {
        Outcome outcome = play(grid, slide);
        if (outcome.legal)
            outcomes.emplace_back(outcome.worth + roomOf(outcome.after), std::move(outcome));
    }
    if (outcomes.empty())
        return kStuck;
    if (depth <= 1) {
        double best = kStuck;
        for (const auto& [worth, outcome] : outcomes)
            best = std::max(best, worth);
        return best;
    }
    std::sort(outcomes.begin(), outcomes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double best = kStuck;
    const std::size_t followed = std::min<std::size_t>(outcomes.size(), kDeeperBreadth);
    for (std::size_t i = 0; i < followed; ++i)
        best = std::max(best, outcomes[i].second.worth + kDiscount * bestAhead(outcomes[i].second.after, depth - 1));
    return best;
}

std::optional<LineSlideChoice> ExplorePlayer::choose(const ScanGrid& grid, double* worth)
{
    struct Option {
        LineSlideChoice slide;
        std::size_t index;
        double now;
        double worth = 0;
    };
    std::vector<std::pair<double, Option>> shallow;
    std::vector<Outcome> firsts;
    for (const LineSlideChoice& slide : kSlides) {
        Outcome first = play(grid, slide);
        if (!first.legal)
            continue;
        shallow.push_back({first.worth + roomOf(first.after), {slide, firsts.size(), first.worth}});
        firsts.push_back(std::move(first));
    }
    // Only the slides that look best a slide ahead are followed further.
    std::stable_sort(shallow.begin(), shallow.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    shallow.resize(std::min(shallow.size(), kBreadth));
    std::vector<Option> options;
    for (auto& [key, option] : shallow) {
        const Outcome& first = firsts[option.index];
        option.worth = first.worth + kDiscount * bestAhead(first.after, kDepth - 1);
        options.push_back(option);
    }
    if (options.empty())
        return std::nullopt;
    double best = options.front().worth;
    for (const Option& option : options)
        best = std::max(best, option.worth);
    std::vector<const Option*> ties;
    for (const Option& option : options)
        if (option.worth >= best - 1e-9)
            ties.push_back(&option);
    const Option* chosen = ties[_random() % ties.size()];
    if (worth != nullptr)
        *worth = chosen->now;
    return chosen->slide;
}
