#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "tools/art/Manifest.h"
#include "tools/art/SheetPacker.h"

namespace tilvan::test {
namespace {

// Every texture is held decoded, four bytes a pixel: rows or columns past the frames are
// memory spent on nothing. A sheet may end at most this far past its last frame's padding.
constexpr int kSheetSlack = 3;

std::vector<art::PackItem> itemsOfSizes(const std::vector<std::pair<int, int>>& sizes)
{
    std::vector<art::PackItem> items;
    for (const auto& [width, height] : sizes)
        items.push_back({"f" + std::to_string(items.size()) + ".png", width, height, {}});
    return items;
}

// Every item inside the sheet with its padding, no two within `padding` of each other.
void expectPaddedAndApart(const std::vector<art::PackItem>& items, int padding, int width, int height)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const art::Box& a = items[i].placed;
        EXPECT_EQ(a.width, items[i].width);
        EXPECT_EQ(a.height, items[i].height);
        EXPECT_TRUE(a.x >= padding && a.y >= padding && a.x + a.width + padding <= width &&
                    a.y + a.height + padding <= height)
            << items[i].name;
        for (size_t j = i + 1; j < items.size(); ++j) {
            const art::Box& b = items[j].placed;
            const bool apart = a.x + a.width + padding <= b.x || b.x + b.width + padding <= a.x ||
                               a.y + a.height + padding <= b.y || b.y + b.height + padding <= a.y;
            EXPECT_TRUE(apart) << items[i].name << " and " << items[j].name;
        }
    }
}

TEST(SheetPacker, CutsTheSheetToWhatTheFramesUse)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sizes;
        int padding;
    };
    // Sizes that are no powers of two, like trimmed frames: rounding them up would leave
    // hundreds of empty rows (a 300 high frame in a 512 high sheet).
    std::vector<std::pair<int, int>> mixed;
    for (int i = 0; i < 40; ++i)
        mixed.emplace_back(37 + (i * 53) % 151, 29 + (i * 71) % 137);
    const Case cases[] = {
        {"one tall frame", {{100, 300}}, 2},
        {"one wide frame", {{301, 45}}, 2},
        {"a row of equal frames", {{90, 90}, {90, 90}, {90, 90}, {90, 90}, {90, 90}}, 2},
        {"one pixel", {{1, 1}}, 0},
        {"mixed trimmed frames", mixed, 2},
        {"mixed frames, wide padding", mixed, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<art::PackItem> items = itemsOfSizes(c.sizes);
        int width = 0;
        int height = 0;
        ASSERT_TRUE(art::pack(&items, c.padding, 2048, &width, &height));
        EXPECT_EQ(width % 4, 0);
        EXPECT_EQ(height % 4, 0);
        expectPaddedAndApart(items, c.padding, width, height);
        int right = 0;
        int bottom = 0;
        for (const art::PackItem& item : items) {
            right = std::max(right, item.placed.x + item.width + c.padding);
            bottom = std::max(bottom, item.placed.y + item.height + c.padding);
        }
        EXPECT_LE(width - right, kSheetSlack) << width << " x " << height;
        EXPECT_LE(height - bottom, kSheetSlack) << width << " x " << height;
    }
    // A frame alone fills its sheet but for the padding, rounded up to a multiple of four.
    std::vector<art::PackItem> tall = itemsOfSizes({{100, 300}});
    int width = 0;
    int height = 0;
    ASSERT_TRUE(art::pack(&tall, 2, 2048, &width, &height));
    EXPECT_EQ(width, 104);
    EXPECT_EQ(height, 304);
}

// The build must give the same bytes every time: the sheet depends on the frames, not on the
// order the manifest or the file system hands them over.
TEST(SheetPacker, GivesTheSameSheetForTheFramesInAnyOrder)
{
    std::vector<art::PackItem> forward = itemsOfSizes({{64, 20}, {20, 64}, {33, 33}, {33, 33}, {50, 7}, {7, 50}});
    std::vector<art::PackItem> backward(forward.rbegin(), forward.rend());
    int widths[2] = {};
    int heights[2] = {};
    ASSERT_TRUE(art::pack(&forward, 2, 256, &widths[0], &heights[0]));
    ASSERT_TRUE(art::pack(&backward, 2, 256, &widths[1], &heights[1]));
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(heights[0], heights[1]);
    for (const art::PackItem& item : forward) {
        const auto same = std::find_if(backward.begin(), backward.end(),
                                       [&](const art::PackItem& other) { return other.name == item.name; });
        ASSERT_NE(same, backward.end());
        EXPECT_EQ(std::tie(same->placed.x, same->placed.y), std::tie(item.placed.x, item.placed.y)) << item.name;
    }
}

TEST(SheetPacker, RefusesFramesBeyondTheLargestSheet)
{
    const std::vector<std::pair<int, int>> tooWide = {{253, 10}};
    const std::vector<std::pair<int, int>> tooMany(40, {100, 100});
    for (const auto& sizes : {tooWide, tooMany}) {
        std::vector<art::PackItem> items = itemsOfSizes(sizes);
        int width = 0;
        int height = 0;
        EXPECT_FALSE(art::pack(&items, 2, 256, &width, &height)) << sizes.size() << " frames";
    }
}

// "{{x,y},{w,h}}" of a property list.
art::Box boxOf(const std::string& text)
{
    art::Box box;
    if (std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}}", &box.x, &box.y, &box.width, &box.height) != 4)
        return {};
    return box;
}

// What the art tool wrote: each sheet's texture is as large as its property list says, and
// ends where its frames (and their padding) end.
TEST(BuiltSheets, EndWhereTheirFramesEnd)
{
    art::Manifest manifest;
    std::string error;
    ASSERT_TRUE(art::readManifest(std::string(TILVAN_SOURCE_DIR) + "/resources-src/art/art.txt", &manifest, &error))
        << error;
    ASSERT_FALSE(manifest.sheets.empty());
    for (const art::SheetSpec& sheet : manifest.sheets) {
        SCOPED_TRACE(sheet.plist);
        const std::string folder = std::string(TILVAN_RESOURCES_DIR) + "/";
        cairo_surface_t* texture = cairo_image_surface_create_from_png((folder + sheet.texturePath()).c_str());
        const int width = cairo_image_surface_get_width(texture);
        const int height = cairo_image_surface_get_height(texture);
        const bool read = cairo_surface_status(texture) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(texture);
        ASSERT_TRUE(read);
        const engine::ValueMap plist = engine::FileUtils::getInstance()->getValueMapFromFile(folder + sheet.plist);
        ASSERT_EQ(plist.count("frames"), 1u);
        const engine::ValueMap& metadata = plist.at("metadata").asValueMap();
        EXPECT_EQ(metadata.at("size").asString(), "{" + std::to_string(width) + "," + std::to_string(height) + "}");
        int right = 0;
        int bottom = 0;
        for (const auto& [name, frame] : plist.at("frames").asValueMap()) {
            const art::Box box = boxOf(frame.asValueMap().at("frame").asString());
            right = std::max(right, box.x + box.width + sheet.padding);
            bottom = std::max(bottom, box.y + box.height + sheet.padding);
        }
        EXPECT_LE(right, width);
        EXPECT_LE(bottom, height);
        EXPECT_LE(width - right, kSheetSlack) << width << " x " << height;
        EXPECT_LE(height - bottom, kSheetSlack) << width << " x " << height;
    }
}

} // namespace
} // namespace tilvan::test
