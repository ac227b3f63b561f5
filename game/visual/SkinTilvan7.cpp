/*
 * Swaps the art of five tile types for themed pictures and gives all tiles the same highlight and
 * shadow. Types without a themed picture go through the base skin's artFor.
 */
#include "game/visual/SkinTilvan7.h"

SkinTilvan::Highlight SkinTilvan7::getHighlight() const
{
    return {engine::Color3B(255, 255, 255), 0.25f};
}

SkinTilvan::Shadow SkinTilvan7::getShadow() const
{
    return {engine::Color3B(51, 56, 56), 1.0f, 0.65f};
}

SkinTilvan::Art SkinTilvan7::artFor(TileType kind) const
{
    // One frame serves as outline and dashed outline.
    const auto themed = [](const char* shape, const char* outline) {
        Art art;
        art.shape = shape;
        art.outline = outline;
        art.dashed = outline;
        art.backing = "shape-square-background.png";
        return art;
    };
    switch (kind) {
    case TileType::square: return themed("pumpkin-fill-1.png", "pumpkin-outline-1.png");
    case TileType::triangle: return themed("hat-fill.png", "hat-outline.png");
    case TileType::circle: return themed("spider-fill.png", "spider-outline-2.png");
    case TileType::hexagon: return themed("eye-fill.png", "eye-outline.png");
    case TileType::star: return themed("ghost-fill.png", "ghost-outline.png");
    default: break;
    }
    // Art that comes back without a cross shadow stays without one; any other mode is narrowed to
    // fileOnly, so this skin never adds a shadow the base left out.
    Art art = SkinTilvan::artFor(kind);
    if (art.crossShadow != Art::CrossShadow::none)
        art.crossShadow = Art::CrossShadow::fileOnly;
    return art;
}
