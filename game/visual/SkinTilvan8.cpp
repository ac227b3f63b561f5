/*
 * Picks autumn art by tile type and derives a darkened copy of the current tile's colour. The
 * header returns that copy as the outline tint, so a change to getDarkTileColor() also changes the
 * outlines. The highlight and shadow are the same for every tile type.
 */
#include "game/visual/SkinTilvan8.h"

#include "game/visual/SkinPalette.h"

SkinTilvan::Highlight SkinTilvan8::getHighlight() const
{
    return {engine::Color3B(255, 255, 255), 0.25f};
}

SkinTilvan::Shadow SkinTilvan8::getShadow() const
{
    return {engine::Color3B(51, 56, 56), 1.0f, 0.65f};
}

SkinTilvan::Highlight SkinTilvan8::getDarkTileColor() const
{
    // Each channel is scaled by itself and the fraction is cut off, not rounded: 255 becomes 191
    // (from 191.25) and 101 becomes 75 (from 75.75). The result cannot leave the byte range.
    const engine::Color3B c = getTileColor(tileType);
    const auto darker = [](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<float>(v) * 0.75f); };
    return {engine::Color3B(darker(c.r), darker(c.g), darker(c.b)), 1.0f};
}

const char* SkinTilvan8::getCollectBoxTexture(PowerUpType power)
{
    return leafCollectBoxTexture(power);
}

SkinTilvan::Art SkinTilvan8::artFor(TileType kind) const
{
    // The argument order is fill, outline, dashed, blocked, backing. All five are plain strings,
    // so the compiler does not notice two that are swapped.
    const auto leaf = [](const char* fill, const char* outline, const char* dashed, const char* blocked,
                         const char* backing) {
        Art art;
        art.shape = fill;
        art.outline = outline;
        art.dashed = dashed;
        art.blockedFill = blocked;
        art.backing = backing;
        return art;
    };
    const char* const square = "shape-square-background.png";
    switch (kind) {
    case TileType::square:
        return leaf("maple-fill.png", "maple-outline.png", "maple-dashed.png", "maple-blocked-fill.png",
                    "maple-shape-background.png");
    case TileType::triangle:
        return leaf("oak-fill.png", "oak-outline.png", "oak-dashed.png", "oak-blocked-fill.png",
                    "oak-shape-background.png");
    case TileType::circle:
        return leaf("dogwood-fill.png", "dogwood-outline.png", "dogwood-dashed.png", "dogwood-blocked-fill.png", square);
    case TileType::hexagon:
        return leaf("tulip-fill.png", "tulip-outline.png", "tulip-dashed.png", "tulip-blocked-fill.png", square);
    case TileType::cross:
        return leaf("mushroom-fill.png", "mushroom-outline.png", "mushroom-dashed.png", "mushroom-blocked-fill.png",
                    square);
    case TileType::mystery:
    // Both mystery types share the acorn and are marked as breaking; only mystery itself also gets
    // the cover.
    case TileType::mysteryAlt: {
        Art art = leaf("acorn-fill.png", "acorn-outline.png", "acorn-dashed.png", "acorn-blocked-fill.png", square);
        art.breaking = true;
        art.cover = kind == TileType::mystery;
        return art;
    }
    case TileType::star: {
        Art art = leaf("tileTriangleShape.png", "tileTriangleOutline.png", "tileTriangleOutlineDashed.png", nullptr,
                       square);
        return art;
    }
    // These two keep whatever the base skin draws for them.
    case TileType::empty:
    case TileType::countdown: return SkinTilvan::artFor(kind);
    default: return leaf("tileTriangleShape.png", "tileTriangleOutline.png", "tileHexagonOutlineDashed.png", nullptr, nullptr);
    }
}
