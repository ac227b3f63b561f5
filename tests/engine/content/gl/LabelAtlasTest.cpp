// The char-map label's quads, colours and drawing, read back from headless frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/LabelAtlas.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace engine {
namespace {

using test::Frame;
using test::Pixel;
using test::solidTexture;

// An opaque white texture of the given size in pixels.
Texture2D* whiteTexture(int width, int height, bool premultiplied)
{
    // With every byte 255 the pixels are the same premultiplied or not, so the flag changes only
    // how the label blends and colours its quads.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(width * height * 4), 255);
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), bytes.size(), backend::PixelFormat::RGBA8888,
                          backend::PixelFormat::RGBA8888, width, height,
                          Size(static_cast<float>(width), static_cast<float>(height)),
                          premultiplied);
    // The pool now holds the reference from new, so a caller must not release the texture itself.
    texture->autorelease();
    return texture;
}

class LabelAtlasTest : public test::DirectorFrameTest<64, 32> {};

TEST_F(LabelAtlasTest, EachByteShowsItsCellOfTheGrid)
{
    // The 120 x 64 texture holds 120 / 12 = 10 columns and 64 / 32 = 2 rows. '0' is 2 past '.', so
    // its cell is column 2 of row 0: u runs from 24 / 120 = 0.2 to 0.3, v from 0 to 0.5.
    LabelAtlas* label = LabelAtlas::create("0", whiteTexture(120, 64, true), 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 10);
    EXPECT_EQ(label->getItemsPerColumn(), 2);
    const V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.2f);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.u, 0.3f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(quad.bl.texCoords.v, 0.5f);
    // Vertices have y going up while v goes down the texture, so the cell's top edge, v 0, sits at
    // y 32.
    EXPECT_EQ(quad.tl.vertices, Vec3(0, 32, 0));
    EXPECT_EQ(quad.br.vertices, Vec3(12, 0, 0));

    // Cells go on along the row, then down: '.' + 12 is the second row's third cell.
    label->setString("/:8");
    // Fetched again after the text grew from one byte to three, since a larger quad array could
    // leave the earlier reference dangling.
    const V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.1f);
    // '8' is 10 past '.': 10 % 10 is column 0 and 10 / 10 is row 1, which starts at v 32 / 64.
    EXPECT_FLOAT_EQ(quads[2].tl.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quads[2].tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(quads[1].br.vertices.x, 24.0f);
    EXPECT_EQ(label->getContentSize(), Size(36, 32));
    EXPECT_EQ(label->getQuadsToDraw(), 3);

    // Shorter text draws fewer quads; the atlas keeps the others.
    label->setString("0");
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    // The total is therefore no measure of what is drawn; getQuadsToDraw is.
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 3);
    label->setString("");
    EXPECT_EQ(label->getQuadsToDraw(), 0);
    EXPECT_EQ(label->getContentSize(), Size(0, 32));

    // A byte below the first character wraps to a cell far down the grid.
    label->setString("-");  // '-' - '.' = 255: column 25 of a 10-wide grid
    // 255 / 10 is row 25, and 25 * 32 / 64 = 12.5, far past the texture's end at 1.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[0].tl.texCoords.v, 12.5f);

    label->setTag(5);
    label->setString("12");
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 5, Label = '12'>");
}

TEST_F(LabelAtlasTest, ATextureNarrowerThanACellLeavesTheQuadsAlone)
{
    // 8 / 12 is 0 in whole numbers, so there is no column to place a byte in.
    LabelAtlas* label = LabelAtlas::create("00", whiteTexture(8, 32, true), 12, 32, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 0);
    // A filled second quad would have this corner at (24, 32); zero shows it was never written.
    // The content size still follows the text, 2 x 12.
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[1].tr.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(label->getContentSize(), Size(24, 32));
}

TEST_F(LabelAtlasTest, OpacityReachesThePremultipliedColourOnce)
{
    LabelAtlas* premultiplied = LabelAtlas::create("00", whiteTexture(120, 64, true), 12, 32, '.');
    EXPECT_EQ(premultiplied->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    premultiplied->setOpacity(128);
    // Applied twice, the opacity would give 128 * 128 / 255 = 64.
    EXPECT_EQ(premultiplied->getTextureAtlas()->getQuads()[1].br.colors, Color4B(128, 128, 128, 128));
    EXPECT_EQ(premultiplied->getColor(), Color3B::WHITE);
    premultiplied->setColor(Color3B(255, 0, 100));
    // 100 * 128 / 255 rounds down to 50, from the colour as set.
    EXPECT_EQ(premultiplied->getTextureAtlas()->getQuads()[0].tl.colors, Color4B(128, 0, 50, 128));
    premultiplied->setOpacity(255);
    // Getting 100 back needs the unscaled colour kept; working from the scaled 50 would lose it.
    EXPECT_EQ(premultiplied->getTextureAtlas()->getQuads()[0].tl.colors, Color4B(255, 0, 100, 255));

    LabelAtlas* straight = LabelAtlas::create("0", whiteTexture(120, 64, false), 12, 32, '.');
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    straight->setOpacity(128);
    // Straight alpha leaves the colour at 255, as the blend function multiplies by alpha when
    // drawing.
    EXPECT_EQ(straight->getTextureAtlas()->getQuads()[0].tl.colors, Color4B(255, 255, 255, 128));
}

TEST_F(LabelAtlasTest, ALabelDrawsItsCellsSideBySide)
{
    // Cells of 8 x 8 from '0': red, green, white.
    Texture2D* charMap = solidTexture({{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}}, 8);
    // The text's order differs from the sheet's, so the screen must show green, white, red.
    LabelAtlas* label = LabelAtlas::create("120", charMap, 8, 8, '0');
    label->setPosition(Vec2(4, 4));
    label->setScale(2.0f);  // 48 x 16 pixels from (4, 4)

    const Frame frame = draw({label});
    ASSERT_EQ(frame.width, kWidth);
    // Each cell is 16 pixels wide on screen, and row 19 from the bottom, 4 + 16 - 1, is the
    // label's top row. A count of 256 means every pixel of the cell matches.
    EXPECT_EQ(frame.countInside({0, 255, 0, 255}, 4, rowFromBottom(19), 16, 16), 256);
    EXPECT_EQ(frame.countInside({255, 255, 255, 255}, 20, rowFromBottom(19), 16, 16), 256);
    EXPECT_EQ(frame.countInside({255, 0, 0, 255}, 36, rowFromBottom(19), 16, 16), 256);
    EXPECT_EQ(frame.at(2, rowFromBottom(10)), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(frame.batches, 1u);

    label->setString("");
    EXPECT_EQ(draw({label}).batches, 0u);
}

}  // namespace
}  // namespace engine
