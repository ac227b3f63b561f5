/*
 * Keeps the colours of the skins in constant tables and answers lookups of colours, collect box
 * textures and preview placement. Skin and kind values serve directly as table indexes, so the
 * accessors check their range first and fall back to fixed colours. The contrast functions rank
 * the colours of the four basic shapes against a reference colour.
 */
#include "game/visual/SkinPalette.h"

#include <cstdint>
#include <iterator>

#include "game/visual/ColorMath.h"

using engine::Color3B;

namespace {

constexpr Color3B W(255, 255, 255);
constexpr Color3B kInk(51, 56, 56);
constexpr Color3B kSlate(85, 90, 98);
constexpr Color3B kGrey(107, 113, 126);
constexpr Color3B kDusk(45, 41, 42);
constexpr Color3B kMauve(236, 203, 217);
// Column count of the tile table and the upper bound tested in getSkinTileColor; a new kind needs
// a new column in each row.
constexpr int kKinds = 11;

// Rows by skin value (10 holds no skin), columns by kind 0 to 10.
constexpr Color3B kTileColors[13][kKinds] = {
    {{255, 203, 60}, {235, 70, 105}, {0, 105, 146}, {40, 156, 118}, {178, 152, 220}, {55, 50, 51}, {122, 48, 151},
     {75, 74, 73}, {75, 74, 73}, {75, 74, 73}, kDusk},
    {{255, 166, 158}, {244, 229, 184}, {110, 118, 135}, {174, 217, 224}, {184, 139, 187}, kDusk, {134, 233, 213},
     {114, 132, 172}, W, W, W},
    {{255, 214, 57}, {75, 143, 140}, {247, 86, 124}, {93, 87, 107}, W, kDusk, {139, 85, 106}, {68, 68, 68}, W, W, W},
    {{247, 159, 121}, {135, 182, 167}, {119, 139, 164}, {247, 208, 138}, W, kDusk, {226, 105, 137}, {68, 68, 68}, W,
     W, W},
    {{86, 178, 201}, {255, 149, 148}, {116, 140, 171}, {255, 225, 92}, {130, 115, 119}, kGrey, {240, 235, 216}, kMauve,
     kMauve, kGrey, kGrey},
    {{255, 210, 63}, {238, 66, 102}, {0, 105, 146}, {68, 156, 118}, {178, 152, 220}, kDusk, {124, 45, 154},
     {75, 74, 73}, {75, 74, 73}, {75, 74, 73}, kDusk},
    {{255, 229, 217}, {255, 202, 212}, {216, 226, 220}, {157, 129, 137}, {240, 147, 161}, kGrey, {242, 105, 137},
     kGrey, kGrey, kGrey, kGrey},
    {{48, 151, 139}, {226, 193, 111}, {48, 82, 95}, {223, 111, 83}, {220, 106, 138}, kGrey, {210, 70, 89},
     {119, 111, 133}, {119, 111, 133}, kGrey, kGrey},
    {{86, 178, 201}, {116, 140, 171}, {255, 225, 92}, {255, 149, 148}, {130, 115, 119}, kGrey, {240, 235, 216}, kMauve,
     kMauve, kGrey, kGrey},
    {{21, 111, 164}, {206, 235, 241}, {1, 177, 201}, {130, 195, 237}, {15, 84, 126}, kGrey, {114, 82, 83}, kMauve,
     kMauve, kGrey, kGrey},
    {},
    {{250, 129, 76}, {61, 223, 127}, {128, 91, 155}, {253, 233, 100}, {220, 93, 175}, kGrey, {220, 93, 175}, kMauve,
     kMauve, kGrey, kGrey},
    {{210, 57, 48}, {255, 128, 25}, {149, 143, 3}, {254, 183, 41}, {220, 93, 175}, kGrey, {120, 130, 111},
     {136, 70, 54}, {136, 70, 54}, kGrey, kGrey},
};

struct BoardColors {
    Color3B background;
    Color3B foreground;
    Color3B altForeground;
};

// Indexed by skin value, with two skins to most lines. Entry 10 belongs to no skin but holds real
// colours, because boardColors uses it as the fallback.
constexpr BoardColors kBoardColors[13] = {
    {W, kInk, kInk},     {kInk, {232, 228, 217}, {239, 239, 239}},
    {W, kInk, kInk},     {W, kInk, kInk},
    {kSlate, W, W},      {W, kInk, kInk},
    {kSlate, W, kInk},   {W, {64, 17, 45}, kInk},
    {kSlate, W, kInk},   {W, kInk, kInk},
    {W, kInk, kInk},     {kInk, W, W},
    {{61, 70, 53}, W, W},
};

// The one test for a usable skin value. Its bounds and the gap at 10 must match both tables above.
bool isCatalogued(SkinType skin)
{
    const auto value = static_cast<std::int32_t>(skin);
    return value >= 0 && value <= 12 && value != 10;
}

const BoardColors& boardColors(SkinType skin)
{
    // Uncatalogued values get entry 10, a white background with ink foregrounds, so the returned
    // reference points at a real entry.
    return kBoardColors[isCatalogued(skin) ? static_cast<std::int32_t>(skin) : 10];
}

int colorSum(const Color3B& c)
{
    // The channels are added as int, so the sum can reach 765 without wrapping.
    return c.r + c.g + c.b;
}

constexpr TileType kShapeKinds[] = {TileType::square, TileType::triangle, TileType::circle, TileType::hexagon};

} // namespace

Color3B getSkinTileColor(SkinType skin, TileType kind)
{
    // The two fallbacks differ: an unknown skin gives black, an unknown kind of a known skin gives
    // white.
    if (!isCatalogued(skin))
        return Color3B(0, 0, 0);
    const auto column = static_cast<std::int32_t>(kind);
    if (column < 0 || column >= kKinds)
        return W;
    return kTileColors[static_cast<std::int32_t>(skin)][column];
}

Color3B getSkinBackgroundColor(SkinType skin)
{
    return boardColors(skin).background;
}

Color3B getSkinForegroundColor(SkinType skin)
{
    return boardColors(skin).foreground;
}

Color3B getSkinAltForegroundColor(SkinType skin)
{
    return boardColors(skin).altForeground;
}

Color3B getSkinDarkerColor(SkinType skin)
{
    const Color3B foreground = getSkinForegroundColor(skin);
    const Color3B background = getSkinBackgroundColor(skin);
    // Compares plain channel sums, not perceived brightness. Ink is 51 + 56 + 56 = 163 against 765
    // for white, so ink wins on either side; equal sums give the background.
    return colorSum(foreground) < colorSum(background) ? foreground : background;
}

const char* baseCollectBoxTexture(PowerUpType power)
{
    // Switches on the number because several values share a picture: 101 to 103 look like 1 to 3,
    // and 12 like 6. Values not listed get the square box.
    switch (static_cast<std::int32_t>(power)) {
    case 1:
    case 101: return "collectBoxTriangle.png";
    case 2:
    case 102: return "collectBoxCircle.png";
    case 3:
    case 103: return "collectBoxHexagon.png";
    case 4: return "collectBoxAdd.png";
    case 5: return "collectBoxDestroy.png";
    case 6:
    case 12: return "pu-swap-horizontal.png";
    case 7: return "pu-swap-vertical.png";
    case 10: return "collectBoxDestroyAll.png";
    case 11: return "collectBoxAddAll.png";
    default: return "collectBoxSquare.png";
    }
}

// Replaces the pictures of the four shapes and leaves other powers to the base set.
const char* leafCollectBoxTexture(PowerUpType power)
{
    switch (power) {
    case PowerUpType::square: return "pu-maple.png";
    case PowerUpType::triangle: return "pu-oak.png";
    case PowerUpType::circle: return "pu-dogwood.png";
    case PowerUpType::hexagon: return "pu-tulip.png";
    default: return baseCollectBoxTexture(power);
    }
}

const char* getSkinCollectBoxTexture(SkinType skin, PowerUpType power)
{
    // Tested first, since this skin is catalogued too and would otherwise get the base pictures.
    if (skin == SkinType::tilvan8)
        return leafCollectBoxTexture(power);
    if (isCatalogued(skin))
        return baseCollectBoxTexture(power);
    return "collectBoxSquare.png";
}

engine::Vec2 getSkinPreviewOffset(SkinType skin)
{
    const auto value = static_cast<std::int32_t>(skin);
    // The same values are picked out in getSkinPreviewScale; change both together, or a preview
    // gets the offset of one group and the scale of the other.
    if ((value >= 0 && value <= 4) || value == 9)
        return engine::Vec2(0.3625f, -0.3625f);
    return engine::Vec2(0.0f, 0.0f);
}

float getSkinPreviewScale(SkinType skin)
{
    const auto value = static_cast<std::int32_t>(skin);
    return (value >= 0 && value <= 4) || value == 9 ? 0.5f : 0.65f;
}

std::map<float, Color3B> tileColorsByContrast(SkinType skin, const Color3B& reference)
{
    std::map<float, Color3B> byContrast;
    for (TileType kind : kShapeKinds) {
        const Color3B color = getSkinTileColor(skin, kind);
        // The map sorts by rising difference. emplace keeps the first of two equal keys, so shapes
        // that tie leave one entry and the map can hold fewer than four.
        byContrast.emplace(static_cast<float>(luminanceDifference(reference, color)), color);
    }
    return byContrast;
}

Color3B mostContrastingTileColor(SkinType skin, Color3B reference)
{
    const auto byContrast = tileColorsByContrast(skin, reference);
    // The last entry has the largest difference.
    return byContrast.empty() ? Color3B(0, 0, 0) : byContrast.rbegin()->second;
}

Color3B secondMostContrastingTileColor(SkinType skin, Color3B reference)
{
    const auto byContrast = tileColorsByContrast(skin, reference);
    // When all four shapes tie there is no second entry, and the single one is returned.
    if (byContrast.size() < 2)
        return byContrast.empty() ? Color3B(0, 0, 0) : byContrast.begin()->second;
    // One step back from the largest key: with differences 10, 20, 30 and 40 this is the colour at
    // 30.
    return std::next(byContrast.rbegin())->second;
}

Color3B highestContrastTileColor(SkinType skin, Color3B reference)
{
    // Lies below any contrast ratio, so the first shape always replaces the black. The strict
    // comparison below keeps the earlier shape on a tie. Unlike mostContrastingTileColor, this
    // ranks by contrastRatio, so the two can choose different colours.
    float best = -1.0f;
    Color3B bestColor(0, 0, 0);
    for (TileType kind : kShapeKinds) {
        const Color3B color = getSkinTileColor(skin, kind);
        const float ratio = contrastRatio(color, reference);
        if (ratio > best) {
            best = ratio;
            bestColor = color;
        }
    }
    return bestColor;
}

bool isFullLockEnabled()
{
    return false;
}
