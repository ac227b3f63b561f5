#include "SheetPacker.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace art {

namespace {

int powerOfTwoAtLeast(int value)
{
    int p = 1;
    while (p < value)
        p *= 2;
    return p;
}

// Places the (sorted) items in rows across `width`; returns the height used, or -1.
int shelve(std::vector<PackItem>* items, int width, int padding)
{
    int x = padding;
    int y = padding;
    int shelfHeight = 0;
    for (PackItem& item : *items) {
        if (item.width + 2 * padding > width)
            return -1;
        if (x + item.width + padding > width) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        item.placed = {x, y, item.width, item.height};
        x += item.width + padding;
        shelfHeight = std::max(shelfHeight, item.height);
    }
    return y + shelfHeight + padding;
}

} // namespace

bool pack(std::vector<PackItem>* items, int padding, int maxSize, int* textureWidth,
          int* textureHeight)
{
    std::sort(items->begin(), items->end(), [](const PackItem& a, const PackItem& b) {
        if (a.height != b.height)
            return a.height > b.height;
        if (a.width != b.width)
            return a.width > b.width;
        return a.name < b.name;
    });
    long long bestArea = LLONG_MAX;
    int bestWidth = 0;
    for (int width = 16; width <= maxSize; width *= 2) {
        const int used = shelve(items, width, padding);
        if (used < 0)
            continue;
        const int height = powerOfTwoAtLeast(used);
        if (height > maxSize)
            continue;
        const long long area = static_cast<long long>(width) * height;
        // On equal area the squarer texture wins.
        if (area < bestArea ||
            (area == bestArea && std::abs(width - height) < std::abs(bestWidth - *textureHeight))) {
            bestArea = area;
            bestWidth = width;
            *textureHeight = height;
        }
    }
    if (bestWidth == 0)
        return false;
    shelve(items, bestWidth, padding);
    *textureWidth = bestWidth;
    return true;
}

} // namespace art
