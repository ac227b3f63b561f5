#include "SheetPacker.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace art {

namespace {

// Sheet sides are whole multiples of this, so every row starts aligned whatever pixel format
// the texture is converted to. The renderer takes textures of any size: rounding further (to
// powers of two) would only hold empty rows in memory.
constexpr int kSideStep = 4;

int roundUp(int value, int step)
{
    return (value + step - 1) / step * step;
}

struct Extent {
    int width = 0;
    int height = 0;
};

// Places the (sorted) items in rows across `width`; returns the part of the sheet used,
// padding included, or a zero extent when an item is wider than the sheet.
Extent shelve(std::vector<PackItem>* items, int width, int padding)
{
    int x = padding;
    int y = padding;
    int shelfHeight = 0;
    int right = padding;
    for (PackItem& item : *items) {
        if (item.width + 2 * padding > width)
            return {};
        if (x + item.width + padding > width) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        item.placed = {x, y, item.width, item.height};
        x += item.width + padding;
        right = std::max(right, x);
        shelfHeight = std::max(shelfHeight, item.height);
    }
    return {right, y + shelfHeight + padding};
}

// The sheet that holds `used`: each side rounded up to the step, never past maxSize.
Extent sheetFor(Extent used, int maxSize)
{
    return {std::min(roundUp(used.width, kSideStep), maxSize),
            std::min(roundUp(used.height, kSideStep), maxSize)};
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
    int widest = 0;
    for (const PackItem& item : *items)
        widest = std::max(widest, item.width);
    long long bestArea = LLONG_MAX;
    int bestShelfWidth = 0;
    Extent best;
    // Every shelf width from the widest item up, in steps: the sheet is cut to what the
    // shelves use, so the least area is found among many widths, not among powers of two.
    for (int width = roundUp(widest + 2 * padding, kSideStep); width <= maxSize; width += kSideStep) {
        const Extent used = shelve(items, width, padding);
        if (used.width == 0 || used.height > maxSize)
            continue;
        const Extent sheet = sheetFor(used, maxSize);
        const long long area = static_cast<long long>(sheet.width) * sheet.height;
        // On equal area the squarer sheet wins.
        if (area < bestArea ||
            (area == bestArea && std::abs(sheet.width - sheet.height) < std::abs(best.width - best.height))) {
            bestArea = area;
            bestShelfWidth = width;
            best = sheet;
        }
    }
    if (bestShelfWidth == 0)
        return false;
    shelve(items, bestShelfWidth, padding);
    *textureWidth = best.width;
    *textureHeight = best.height;
    return true;
}

} // namespace art
