#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/board/TileType.h"
#include "game/ui/PopUp.h"

namespace engine {
class Label;
class Sprite;
}
class RectangleSprite;
class RoundedButton;
class RoundedRectangleShadowSprite;

// One level of an explore episode as a card of the level carousel: "level N" on a ribbon and,
// for a level the player may play, its name, description and a play button; a locked level
// shows a lock. It is drawn in the level's own skin, its ribbon, lock and button accent in
// that skin's colour of the level's colorA; its colour (the carousel's backdrop) is the skin's
// colour of colorB. With u the grid unit, T a tile of a four-column grid and N = (3T - 2u) / 4
// it is (3T + 10u) x (16u + 3N). The card keeps pop-up skin 0: the carousel's pips stay white.
class VenturePopUp : public PopUp {
public:
    // False (nothing built) when the node cannot be initialised. A level outside the table is
    // drawn from an empty record: no name, skin 0, tile types 0.
    bool init(int episode, int level, int status, std::function<void(int)> onPlay, float unit, float tileSize);
    using PopUp::init;

    // Calls the play callback with the card's level, when there is one.
    void onPlayReleased();

    void setOnTop(bool onTop) override;
    // Cancels a half-done press of the play button.
    void releaseButtons() override;

    int getLevel() const { return level; }
    int getStatus() const { return status; }
    SkinType getLevelSkin() const { return levelSkin; }
    TileType getColorA() const { return colorA; }
    TileType getColorB() const { return colorB; }
    const engine::Color3B& getCardColor() const { return backdropColor; }
    const std::string& getLevelName() const { return levelName; }

    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    RoundedRectangleShadowSprite* getPanel() const { return panel; }
    RectangleSprite* getRibbonBack() const { return ribbonBack; }
    RectangleSprite* getRibbonFront() const { return ribbonFront; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getDescriptionLabel() const { return descriptionLabel; }
    engine::Sprite* getLockSprite() const { return lockSprite; }

private:
    void addLock(const engine::Size& size, float u, float n, const engine::Color3B& accent);
    void addDetails(const std::string& description, const engine::Size& size, float u, float n, float titleY,
                    const engine::Color3B& accent);

    int level = 0;
    int status = 0;
    SkinType levelSkin = SkinType::tilvan1;
    TileType colorA = TileType::square;
    TileType colorB = TileType::square;
    std::string levelName;
    std::function<void(int)> onPlay;
    std::vector<RoundedButton*> buttons;
    RoundedRectangleShadowSprite* panel = nullptr;
    RectangleSprite* ribbonBack = nullptr;
    RectangleSprite* ribbonFront = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* descriptionLabel = nullptr;
    engine::Sprite* lockSprite = nullptr;
};
