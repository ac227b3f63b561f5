#pragma once

#include "engine/scene/Node.h"
#include "game/board/PowerUpType.h"
#include "game/visual/SkinSheetHold.h"

#include <string>

namespace engine {
class Sprite;
}

// One power-up box above the grid: the drawn box of the kind it holds, which the player drags
// onto the board, and the arrows a swap shows while it is dragged.
class PowerUp : public engine::Node {
public:
    static PowerUp* create(PowerUpType type, float x, float y);

    PowerUp();
    ~PowerUp() override;

    using engine::Node::init;
    bool init(PowerUpType type, float x, float y);
    const engine::Size& getContentSize() const override;

    void setType(PowerUpType type);
    void changeType(PowerUpType type);
    // Rebuilds the box in the current skin's colours.
    void refreshLayout();
    // A charged box shows; an empty one hides and loses its super form.
    void setCharged(bool charged);
    void clearCharged() { charged = false; }
    void beginDrag() { dragging = true; }
    void endDrag() { dragging = false; }
    // Only swaps have a preview: `distance` apart for the two arrows of a neighbour swap.
    void showSwapPreview(float distance);
    void hideSwapPreview();

    // A box node centred on its origin: an optional diamond, the drop shadow, the background,
    // the icon rotated by `iconRotation` degrees and the frame, coloured for `type` in the
    // current skin. `icon` and `shadow` receive those sprites when given.
    static engine::Node* createBoxIcon(PowerUpType type, const std::string& iconFile, engine::Sprite** icon,
        engine::Sprite** shadow, float iconRotation);
    // The icon of a kind in the current skin; super forms show their shape's icon.
    static std::string iconFileFor(PowerUpType type);
    // A picture by file name, else by frame name; the board's sheet is loaded on first use.
    // False when neither holds the name.
    static bool loadArt(const std::string& name);
    static engine::Sprite* createArt(const std::string& name);

    PowerUpType type = PowerUpType::none;
    bool charged = true;
    bool super = false;
    bool dragging = false;
    engine::Node* boxNode = nullptr;
    engine::Sprite* shadowSprite = nullptr;
    engine::Node* arrowsNode = nullptr;
    engine::Sprite* arrowIcon = nullptr;

private:
    // The icons of a seasonal skin come from its own sheet.
    SkinSheetHold skinSheet;
};
