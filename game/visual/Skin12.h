#pragma once

#include <array>
#include <vector>

#include "game/visual/SkinType.h"
#include "game/visual/TileSkin.h"

// The figura skins: the moves left show as a stack of up to three copies of the tile's
// figure on a flat face, instead of digits.
class Skin12 : public TileSkin {
public:
    // One copy of a figure: a fill in the given colour at 0.9 under a white outline.
    class TileShape : public engine::Node {
    public:
        static TileShape* create(const std::string& outlineFrame, const std::string& fillFrame,
                                 const engine::Color3B& color);
        engine::Sprite* outline = nullptr;
        engine::Sprite* fill = nullptr;
    };

    ~Skin12() override;

    engine::Color3B getTileColor(TileType kind) const override;
    bool init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
              std::int32_t blocked, float gap, float scale) override;
    void setOutlineVisible(bool visible) override;
    void refreshState() override;

    static const char* getCollectBoxTexture(PowerUpType power);

    // Bottom of the stack first; none for kinds without a figure.
    std::vector<TileShape*> shapes;
    engine::Sprite* blockedGlyph = nullptr;
    // Cross tiles only: for one, two and three copies.
    std::array<engine::Sprite*, 3> shadows{};
    engine::Sprite* faceSprite = nullptr;
    engine::Sprite* blockedDotsSprite = nullptr;
    engine::Sprite* blockedRowSprite = nullptr;
    engine::Sprite* blockedColumnSprite = nullptr;

protected:
    virtual SkinType paletteSkin() const { return SkinType::figura1; }

private:
    void addExtra(TileType kind);
    void addMarks();
    void addFigures(TileType kind);
    void placeCopies();
};
