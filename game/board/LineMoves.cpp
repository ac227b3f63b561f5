/*
 * Rounds a drag to whole cells and follows the links between lines, wrapping at the edges, to find
 * those that move together.
 */
#include "game/board/LineMoves.h"

#include <algorithm>
#include <cmath>

int roundCellShift(float offset, float tileSize)
{
    if (tileSize <= 0)
        return 0;
    const float half = tileSize / 2;
    // Half a cell is added away from zero before the fraction is cut: with tiles of 100, 50 gives
    // 1, 49 gives 0 and -50 gives -1.
    return static_cast<int>(std::trunc((offset > 0 ? offset + half : offset - half) / tileSize));
}

std::vector<int> collectLinkedLineIndices(
    int index, int count, bool forward, const std::function<bool(int line, bool forward)>& linksOnward)
{
    std::vector<int> lines;
    for (int line = index; static_cast<int>(lines.size()) < count - 1 && linksOnward(line, forward);) {
        // Adding count brings a step back from 0 into range: of 4 lines, -1 becomes 3.
        line = ((forward ? line + 1 : line - 1) % count + count) % count;
        lines.push_back(line);
    }
    return lines;
}

std::vector<int> walkLinkedLines(int index, int count, const std::function<bool(int line, bool forward)>& linksOnward)
{
    const std::vector<int> behind = collectLinkedLineIndices(index, count, false, linksOnward);
    std::vector<int> result(behind.rbegin(), behind.rend());
    result.push_back(index);
    for (int line : collectLinkedLineIndices(index, count, true, linksOnward))
        if (std::find(result.begin(), result.end(), line) == result.end())
            result.push_back(line);
    return result;
}
