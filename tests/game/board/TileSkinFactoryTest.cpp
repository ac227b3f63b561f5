/*
 * Draws one grid of tiles, a row for each skin and a column for each move number, and checks one
 * pixel of each tile against the skin's palette colour. The grid is drawn once and written out as
 * a picture before the pixels are read, so there is an image to look at when a colour is off.
 * Drawing and sampling share cellCentre(), which keeps the two in step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/PngWriter.h"
#include "game/board/TileSkinFactory.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileSkin.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/ScratchRoot.h"

namespace engine::test {
namespace {

constexpr int kSkinTile = 64;
// Every move number a board file can give: one character's code minus that of "0", either sign.
constexpr int kNumbers[] = {-207, -48, -9, -1, 0, 1, 2, 3, 9, 10, 49, 207};
constexpr int kNumberCount = static_cast<int>(sizeof kNumbers / sizeof kNumbers[0]);
constexpr int kSkins[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};
constexpr int kSkinCount = static_cast<int>(sizeof kSkins / sizeof kSkins[0]);

// The canvas is exactly the grid: 12 numbers by 15 skins at 64 pixels, so 768 by 960.
class TileSkinFactoryTest : public SkinArtTest<kSkinTile * kNumberCount, kSkinTile * kSkinCount> {
protected:
    static Vec2 cellCentre(int skinIndex, int numberIndex)
    {
        // Heights count from the bottom, so the row is flipped to put the first skin at the top.
        // Skin index 0 and number index 0 give (32, 928).
        return Vec2((numberIndex + 0.5f) * kSkinTile, (kSkinCount - 1 - skinIndex + 0.5f) * kSkinTile);
    }
};

TEST_F(TileSkinFactoryTest, EveryFamilyDrawsEveryFileNumberInItsColour)
{
    std::vector<Node*> tiles;
    for (int s = 0; s < kSkinCount; ++s)
        for (int n = 0; n < kNumberCount; ++n) {
            TileSkin* skin = createTileSkin(static_cast<SkinType>(kSkins[s]));
            // Holds for the skins without a family of their own too, such as 13 and -1.
            ASSERT_NE(skin, nullptr);
            const float inset = 3.0f;
            // The scale fits art of 320 units into the tile less its inset on both sides: (64 - 6)
            // / 320 = 0.18125.
            skin->init(TileType::circle, 0, Size(kSkinTile, kSkinTile), kNumbers[n], n % 3 - 1, inset,
                (kSkinTile - 2 * inset) / 320.0f);
            skin->refreshState();
            skin->autorelease();
            skin->setPosition(cellCentre(s, n));
            tiles.push_back(skin);
        }
    const Frame frame = draw(tiles);
    PngWriter::write(tilvan::test::scratchRoot() + "/tile-skin-numbers.png", frame.bytes.data(),
        frame.width, frame.height);

    for (int s = 0; s < kSkinCount; ++s) {
        // Skin 10 and numbers outside the families draw as the first family.
        const bool known = kSkins[s] >= 0 && kSkins[s] <= 12 && kSkins[s] != 10;
        const Color3B expected = getSkinTileColor(static_cast<SkinType>(known ? kSkins[s] : 0), TileType::circle);
        for (int n = 0; n < kNumberCount; ++n) {
            // Low on the left, clear of digits, bars, dots and the three-move rings.
            const Vec2 at = cellCentre(s, n) + Vec2(-0.3f * kSkinTile, -0.27f * kSkinTile);
            // The first cell is sampled at pixel (12, 910), from (32 - 19.2, 928 - 17.28) with the
            // fractions cut off.
            const Pixel p = frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
            SCOPED_TRACE("skin " + std::to_string(kSkins[s]) + " number " + std::to_string(kNumbers[n]));
            EXPECT_NEAR(p[0], expected.r, 3);
            EXPECT_NEAR(p[1], expected.g, 3);
            EXPECT_NEAR(p[2], expected.b, 3);
        }
    }
}

}  // namespace
}  // namespace engine::test
