#pragma once

#include <functional>
#include <vector>

#include "engine/base/Size.h"
#include "game/ui/PopUp.h"

namespace engine {
class Label;
}
class RectangleSprite;
class RoundedButton;
class RoundedRectangleShadowSprite;

// The developer's sound-bank panel: "bank", "strings", "download" and "reload" over a ribbon
// titled "fmod", each running what its opener supplies. With g the grid unit, t a tile of a
// four-column grid and w = (3t - 2g) / 4 the panel is (3t + 10g) x (4.5w + 25g) and button k
// (0 = "reload", the lowest) is centred 6g + (k + 0.5) w above its bottom.
class FMODPopUp : public PopUp {
public:
    // False (nothing built) when the node cannot be initialised.
    bool init(SkinType skin, std::function<void()> onBank, std::function<void()> onStrings,
              std::function<void()> onDownload, std::function<void()> onReload, float gridUnit, float tileSize);
    using PopUp::init;

    // Covered, it cancels a press held on the reload, download or strings button; a held bank
    // press goes on (its action does nothing on this platform).
    void setOnTop(bool onTop) override;

    // Bottom first: reload, download, strings, bank.
    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    RoundedRectangleShadowSprite* getPanel() const { return panel; }
    RectangleSprite* getRibbonBorder() const { return ribbonBorder; }
    RectangleSprite* getRibbonBand() const { return ribbonBand; }
    engine::Label* getTitleLabel() const { return titleLabel; }

private:
    void addTitle(const engine::Size& size, float w, float g);
    RoundedButton* addBankButton(const char* label, int accent, const char* icon,
                                 std::function<void()> action, const engine::Size& size, float x, float y, float g);

    std::vector<RoundedButton*> buttons;
    std::vector<RoundedButton*> cancelledOnCover;
    RoundedRectangleShadowSprite* panel = nullptr;
    RectangleSprite* ribbonBorder = nullptr;
    RectangleSprite* ribbonBand = nullptr;
    engine::Label* titleLabel = nullptr;
};
