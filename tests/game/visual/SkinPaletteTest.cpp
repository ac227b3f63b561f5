/*
 * Checks the colours, collect box frames and preview geometry that belong to each skin, and the
 * pickers that rank tile colours against a background. Skins, kinds and power-ups are written as
 * plain numbers and cast, so the tables can also hold values that name no skin. Much of what is
 * pinned here is the fallback for such values.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/visual/SkinPalette.h"

namespace {

using engine::Color3B;

SkinType skin(int value)
{
    return static_cast<SkinType>(value);
}

TileType kind(int value)
{
    return static_cast<TileType>(value);
}

TEST(SkinPaletteTest, TileColorsWithTheirBlanksAndTheSkinsThatAreNone)
{
    struct Case {
        int skin, kind;
        Color3B expected;
    };
    // Two fallbacks are kept apart: a value that is no skin (10, 13, -1) gives black, while a real
    // skin gives white for a kind it has no colour for. Which kinds are blank depends on the skin:
    // kind 10 is white in skin 1 but has its own colour in skin 5.
    const Case cases[] = {
        {10, 0, Color3B::BLACK},          {13, 2, Color3B::BLACK},          {-1, 0, Color3B::BLACK},          {2, 4, Color3B::WHITE},
        {0, 15, Color3B::WHITE},          {0, -1, Color3B::WHITE},          {0, 2, {0, 105, 146}},    {12, 0, {210, 57, 48}},
        {1, 10, Color3B::WHITE},          {9, 6, {114, 82, 83}},    {5, 10, {45, 41, 42}},    {11, 7, {236, 203, 217}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSkinTileColor(skin(c.skin), kind(c.kind)), c.expected) << c.skin << "," << c.kind;
}

TEST(SkinPaletteTest, BoardColorsAndTheDarkerOfThem)
{
    EXPECT_EQ(getSkinDarkerColor(skin(1)), Color3B(51, 56, 56));
    EXPECT_EQ(getSkinDarkerColor(skin(0)), Color3B(51, 56, 56));
    EXPECT_EQ(getSkinDarkerColor(skin(4)), Color3B(85, 90, 98));
    EXPECT_EQ(getSkinDarkerColor(skin(7)), Color3B(64, 17, 45));
    EXPECT_EQ(getSkinBackgroundColor(skin(12)), Color3B(61, 70, 53));
    EXPECT_EQ(getSkinAltForegroundColor(skin(1)), Color3B(239, 239, 239));
    // Here the fallback is a readable pair, dark on white, unlike the black that tile colours fall
    // back to.
    for (int unknown : {10, 13, -4}) {
        EXPECT_EQ(getSkinBackgroundColor(skin(unknown)), Color3B::WHITE);
        EXPECT_EQ(getSkinForegroundColor(skin(unknown)), Color3B(51, 56, 56));
        EXPECT_EQ(getSkinAltForegroundColor(skin(unknown)), Color3B(51, 56, 56));
    }
}

TEST(SkinPaletteTest, CollectBoxFramesByPowerUpAndSkin)
{
    struct Case {
        int skin, power;
        std::string expected;
    };
    // The square is the fallback on both sides: skin 10 gets it even for power-up 4, which has a
    // frame in skins 9, 11 and 12, and skin 0 gets it for power-ups 8 and 9. Skin 12 has its own
    // frames for 0 and 3 but shares the one for 4.
    const Case cases[] = {
        {12, 0, "pu-maple.png"},          {12, 3, "pu-tulip.png"},           {12, 4, "collectBoxAdd.png"},
        {12, 101, "collectBoxTriangle.png"}, {11, 4, "collectBoxAdd.png"},  {9, 4, "collectBoxAdd.png"},
        {10, 4, "collectBoxSquare.png"},  {14, 5, "collectBoxSquare.png"}, {6, 12, "pu-swap-horizontal.png"},
        {0, 7, "pu-swap-vertical.png"},   {5, 10, "collectBoxDestroyAll.png"}, {3, 11, "collectBoxAddAll.png"},
        {0, 8, "collectBoxSquare.png"},   {0, 9, "collectBoxSquare.png"},   {2, 103, "collectBoxHexagon.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getSkinCollectBoxTexture(skin(c.skin), static_cast<PowerUpType>(c.power)), c.expected)
            << c.skin << "," << c.power;
}

TEST(SkinPaletteTest, PreviewGeometry)
{
    EXPECT_FLOAT_EQ(getSkinPreviewScale(skin(9)), 0.5f);
    EXPECT_FLOAT_EQ(getSkinPreviewScale(skin(11)), 0.65f);
    EXPECT_FLOAT_EQ(getSkinPreviewScale(skin(6)), 0.65f);
    EXPECT_FLOAT_EQ(getSkinPreviewOffset(skin(2)).x, 0.3625f);
    EXPECT_FLOAT_EQ(getSkinPreviewOffset(skin(2)).y, -0.3625f);
    EXPECT_FLOAT_EQ(getSkinPreviewOffset(skin(7)).x, 0.0f);
}

TEST(SkinPaletteTest, ContrastPickersPreferTheCircleOnWhite)
{
    EXPECT_EQ(mostContrastingTileColor(SkinType::tilvan1, Color3B::WHITE), Color3B(0, 105, 146));
    EXPECT_EQ(highestContrastTileColor(SkinType::tilvan1, Color3B::WHITE), Color3B(0, 105, 146));
    EXPECT_EQ(secondMostContrastingTileColor(SkinType::tilvan1, Color3B::WHITE), Color3B(235, 70, 105));
    const auto byContrast = tileColorsByContrast(SkinType::tilvan1, Color3B::WHITE);
    ASSERT_EQ(byContrast.size(), 4u);
    // The map is sorted by contrast, so its last entry is the strongest. The key fits a difference
    // in luma: 0.7152 x 105 + 0.0722 x 146 is about 85.6, and 255 - 85.6 = 169.4.
    EXPECT_NEAR(byContrast.rbegin()->first, 169.4f, 0.1f);
}

TEST(SkinPaletteTest, ASkinWithoutColoursGivesBlackFromEveryPicker)
{
    // All four keys are equal, so one entry is left and it answers for first and second place.
    EXPECT_EQ(tileColorsByContrast(skin(10), Color3B::WHITE).size(), 1u);
    EXPECT_EQ(mostContrastingTileColor(skin(10), Color3B::WHITE), Color3B::BLACK);
    // Second place cannot be found by stepping one key down, since the map holds a single entry
    // here.
    EXPECT_EQ(secondMostContrastingTileColor(skin(10), Color3B::WHITE), Color3B::BLACK);
    EXPECT_EQ(highestContrastTileColor(skin(10), Color3B::WHITE), Color3B::BLACK);
    EXPECT_FALSE(isFullLockEnabled());
}

} // namespace
