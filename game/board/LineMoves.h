#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The arithmetic of a line move, kept apart from the scene so saved runs, the undo slide and
// the tests can rely on the same numbers.

// The whole cells a drag of `offset` along the line has passed: half a cell or more rounds
// away from zero.
int roundCellShift(float offset, float tileSize);

// The line after a shift of `shift` cells, either sign: new[i] = old[(i - shift) mod n].
template <typename T> std::vector<T> rotateLine(const std::vector<T>& line, int shift)
{
    const int n = static_cast<int>(line.size());
    std::vector<T> rotated(line.size());
    for (int i = 0; i < n; ++i)
        rotated[static_cast<std::size_t>(i)] = line[static_cast<std::size_t>((((i - shift) % n) + n) % n)];
    return rotated;
}

// The lines joined to line `index` of `count` one after another on one side: `linksOnward`
// (line, forward) says whether a line is tied to its neighbour on that side (wrapping). At
// most count - 1 lines.
std::vector<int> collectLinkedLineIndices(
    int index, int count, bool forward, const std::function<bool(int line, bool forward)>& linksOnward);

// The lines that move with line `index`: the lines behind, nearest last, then the line itself,
// then the lines ahead that were not named behind; a ring names every line once.
std::vector<int> walkLinkedLines(int index, int count, const std::function<bool(int line, bool forward)>& linksOnward);
