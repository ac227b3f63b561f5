#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TileSaveRecord;

// The choices behind a classic run's opening board, kept free of nodes: the fresh types that
// start no run of three, the values a restored tile may keep, and the rank's feature tile.
class ClassicOpeningBoard {
public:
    using Draw = std::function<std::uint32_t()>;
    // Type of cell [row][column], row 0 at the bottom.
    using Types = std::vector<std::vector<int>>;

    // The types 0 to numberOfTypes - 1 a new tile may take; -1 excludes nothing.
    static std::vector<int> candidates(int numberOfTypes, int excludedByColumn, int excludedByRow);
    // One draw from the candidates; type 0 when none is left, so a board configured with fewer
    // than three types still opens.
    static int pick(const std::vector<int>& candidates, std::uint32_t draw);
    // A whole board of plain tiles with no three equal in a row or column, one draw per cell
    // in row order.
    static Types freshTypes(int rows, int columns, int numberOfTypes, const Draw& draw);

    // A saved tile as a new run may show it: at most 3 moves, any negative count as -1, no
    // special kind past 1, and kinds, layouts, blocks and partners a tile can have.
    static TileSaveRecord sanitizeRestored(TileSaveRecord record);

    // The second type of the Silver I split: one of 0 to 3 that is neither the tile's own type
    // nor the type the right neighbour shows on its left (-1: no neighbour) nor the type the
    // lower neighbour shows on its top; -1 when none is left.
    static int splitSecondType(int ownType, int rightNeighbourLeft, int lowerNeighbourTop, std::uint32_t draw);

    // Which of the matching pairs the Silver II connection joins: horizontal only when there
    // are strictly more horizontal pairs. Answers the index drawn and whether it is horizontal;
    // -1, with nothing drawn, when there is no pair.
    struct PairChoice {
        int index = -1;
        bool horizontal = false;
    };
    static PairChoice connectedPair(int horizontalPairs, int verticalPairs, const Draw& draw);
};
