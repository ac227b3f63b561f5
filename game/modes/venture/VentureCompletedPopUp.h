#pragma once

#include <array>
#include <functional>
#include <vector>

#include "game/ui/PopUp.h"

namespace engine {
class Label;
class Sprite;
}
class RectangleSprite;
class RoundedButton;
class RoundedRectangleShadowSprite;

// The card of a won explore level: a ribbon titled "level N", a crown of six tinted layers
// beside "complete!" and one button, which reads "next" or, for the final level, "home"; its
// action is the asker's either way. With g the grid unit, t a tile of a four-column grid,
// W = 3t + 10g and q = (W - 12g) / 4 the panel is W x (21g + 3.5q). It has no motion of its
// own and never pops itself.
class VentureCompletedPopUp : public PopUp {
public:
    // False (nothing built) when the node cannot be initialised. The panel wears the skin on
    // screen, the ribbon, crown and button the skin given.
    bool init(SkinType skin, int levelNumber, std::function<void()> onContinue, bool isFinal, float g, float t);
    using PopUp::init;

    // Covered or dragged, it cancels a held press, so the button cannot fire while the stack moves.
    void setOnTop(bool onTop) override;

    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    RoundedRectangleShadowSprite* getPanel() const { return panel; }
    RectangleSprite* getRibbonBack() const { return ribbonBack; }
    RectangleSprite* getRibbonFront() const { return ribbonFront; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getCompleteLabel() const { return completeLabel; }
    RectangleSprite* getUnderline() const { return underline; }
    // Box, top, bottom, then the three lines; a picture that failed to load is null.
    const std::array<engine::Sprite*, 6>& getCrownLayers() const { return crownLayers; }

private:
    void addCrown(SkinType skin, const engine::Vec2& at, float width);
    void addCompleteWord(SkinType skin, const engine::Vec2& crownCentre, float g, float q, float y0);

    std::vector<RoundedButton*> buttons;
    RoundedRectangleShadowSprite* panel = nullptr;
    RectangleSprite* ribbonBack = nullptr;
    RectangleSprite* ribbonFront = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* completeLabel = nullptr;
    RectangleSprite* underline = nullptr;
    std::array<engine::Sprite*, 6> crownLayers{};
};
