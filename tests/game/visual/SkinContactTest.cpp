/*
 * Draws every kind of tile in twelve skins as one sheet, saves it as a picture to look at, and
 * compares one pixel of each face with the palette. The skin table, boardOrigin and tileCentre
 * work together: a skin's place in the table decides where its board lies, and the same tileCentre
 * places a tile and later finds its pixel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/PngWriter.h"
#include "game/visual/Skin12.h"
#include "game/visual/Skin12_2.h"
#include "game/visual/Skin12_3.h"
#include "game/visual/Skin12_4.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SkinTilvan.h"
#include "game/visual/SkinTilvan2.h"
#include "game/visual/SkinTilvan3.h"
#include "game/visual/SkinTilvan4.h"
#include "game/visual/SkinTilvan5.h"
#include "game/visual/SkinTilvan6.h"
#include "game/visual/SkinTilvan7.h"
#include "game/visual/SkinTilvan8.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/ScratchRoot.h"

namespace engine::test {
namespace {

constexpr int kTile = 64;
constexpr int kBoard = 4 * kTile;
constexpr int kColumns = 4;

// Every kind of tile, 0 to 15, on a 4 x 4 board per skin; twelve boards in a 4 x 3 sheet.
class SkinContactTest : public SkinArtTest<kBoard * kColumns, kBoard * 3> {
protected:
    // The maker is a plain function pointer, so one table can hold skins of different classes
    // behind the same signature.
    struct Entry {
        SkinType skin;
        TileSkin* (*make)(int kind);
    };

    template <typename Skin>
    static TileSkin* build(int kind)
    {
        return makeSkin<Skin>(kind, 2, -1, 0, static_cast<float>(kTile), 3.0f);
    }

    static Vec2 boardOrigin(int index)
    {
        // The y axis points up, so the first row of boards is the highest: index 0 starts at (0,
        // 512) and index 5 at (256, 256). An index of 12 would land at y = -256, below the sheet,
        // so a thirteenth skin needs another row here and in the fixture's height.
        return Vec2(static_cast<float>(index % kColumns * kBoard), static_cast<float>((2 - index / kColumns) * kBoard));
    }

    static Vec2 tileCentre(int index, int kind)
    {
        // Kinds run from the top left as well: kind 0 on board 0 is centred at (32, 224) + (0,
        // 512) = (32, 736).
        return boardOrigin(index) + Vec2((kind % 4 + 0.5f) * kTile, (3 - kind / 4 + 0.5f) * kTile);
    }
};

TEST_F(SkinContactTest, EveryFaceInEverySkinShowsItsPaletteColour)
{
    const Entry skins[] = {
        {SkinType::tilvan1, build<SkinTilvan>},  {SkinType::tilvan2, build<SkinTilvan2>},
        {SkinType::tilvan3, build<SkinTilvan3>}, {SkinType::tilvan4, build<SkinTilvan4>},
        {SkinType::tilvan5, build<SkinTilvan5>}, {SkinType::figura1, build<Skin12>},
        {SkinType::figura2, build<Skin12_2>},    {SkinType::figura3, build<Skin12_3>},
        {SkinType::figura4, build<Skin12_4>},    {SkinType::tilvan6, build<SkinTilvan6>},
        {SkinType::tilvan7, build<SkinTilvan7>}, {SkinType::tilvan8, build<SkinTilvan8>},
    };
    std::vector<Node*> tiles;
    for (int index = 0; index < 12; ++index)
        for (int kind = 0; kind < 16; ++kind) {
            TileSkin* tile = skins[index].make(kind);
            tile->setPosition(tileCentre(index, kind));
            tiles.push_back(tile);
        }
    const Frame frame = draw(tiles);
    const std::string contact = tilvan::test::scratchRoot() + "/skin-contact.png";
    EXPECT_TRUE(PngWriter::write(contact, frame.bytes.data(), frame.width, frame.height));

    for (int index = 0; index < 12; ++index)
        for (int kind = 0; kind < 16; ++kind) {
            // Up and left of the centre, clear of glyphs, digits, bars and cracks: only the face.
            const Vec2 at = tileCentre(index, kind) + Vec2(-0.34f * kTile, 0.2f * kTile);
            // For kind 0 on board 0 this reads pixel (10, 748): 32 - 21.76 and 736 + 12.8, cut to
            // whole numbers. fromBottom counts y upwards, as the tiles' positions do.
            const Pixel p = frame.fromBottom(static_cast<int>(at.x), static_cast<int>(at.y));
            const Color3B expected = getSkinTileColor(skins[index].skin, static_cast<TileType>(kind));
            SCOPED_TRACE("skin " + std::to_string(static_cast<int>(skins[index].skin)) + " kind " +
                         std::to_string(kind));
            // A few steps of slack per channel, since the colour is read back from a drawn frame.
            EXPECT_NEAR(p[0], expected.r, 3);
            EXPECT_NEAR(p[1], expected.g, 3);
            EXPECT_NEAR(p[2], expected.b, 3);
        }
}

}  // namespace
}  // namespace engine::test
