/*
 * Assembles a ribbon panel with a title and four buttons whose actions come from the opener. init
 * derives the measures from the tile size and the grid unit, has RibbonPanel build the body, and
 * stacks the buttons upward from the bottom edge. Three of the buttons are also remembered so that
 * setOnTop can cancel their presses.
 */
#include "game/popups/FMODPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/ui/RibbonPanel.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"

bool FMODPopUp::init(SkinType skin, std::function<void()> onBank, std::function<void()> onStrings,
                     std::function<void()> onDownload, std::function<void()> onReload, float gridUnit,
                     float tileSize)
{
    if (!PopUp::init())
        return false;
    // Set before anything is coloured, since the ribbon and the buttons take their colours from
    // it.
    skinType = skin;
    const float g = gridUnit;
    const float t = tileSize;
    // With a tile of 100 and a grid unit of 4, w is (300 - 8) / 4 = 73 and the panel is 340 wide
    // and 428.5 high.
    const float w = (3.0f * t - 2.0f * g) / 4.0f;
    const engine::Size size(3.0f * t + 10.0f * g, 4.5f * w + 25.0f * g);

    // The body follows the skin on screen; the rest wears the skin the opener chose.
    const RibbonPanel::Parts parts =
        RibbonPanel::build(this, size, getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), g,
                           0.5f * w, getSkinTileColor(skinType, TileType::circle));
    panel = parts.body;
    ribbonBorder = parts.back;
    ribbonBand = parts.front;
    addTitle(size, w, g);

    // Buttons are placed w apart but are 2g lower than that, which leaves the gap between them:
    // with the numbers above, 65 high every 73, so 8 free.
    const engine::Size buttonSize(size.width - 14.0f * g, w - 2.0f * g);
    const float x = size.width / 2.0f;
    // The order of these calls is the order of the list getButtons returns, so it must follow the
    // positions from the bottom up.
    RoundedButton* reload = addBankButton("reload", 2, "ui_icon_retry", std::move(onReload), buttonSize, x,
                                          6.0f * g + 0.5f * w, g);
    RoundedButton* download = addBankButton("download", 1, "ui_icon_save", std::move(onDownload), buttonSize, x,
                                            6.0f * g + 1.5f * w, g);
    RoundedButton* strings = addBankButton("strings", 3, "ui_icon_settings", std::move(onStrings), buttonSize, x,
                                           6.0f * g + 2.5f * w, g);
    addBankButton("bank", 0, "ui_icon_settings", std::move(onBank), buttonSize, x, 6.0f * g + 3.5f * w, g);
    cancelledOnCover = {strings, download, reload};
    return true;
}

void FMODPopUp::addTitle(const engine::Size& size, float w, float g)
{
    titleLabel = RibbonPanel::addTitle(this, engine::Label::createWithTTF("fmod", "Ubuntu-Bold.ttf", 0.4f * w),
                                       engine::Color3B::WHITE, size, g, 0.5f * w);
}

RoundedButton* FMODPopUp::addBankButton(const char* label, int accent, const char* icon, std::function<void()> action,
                                        const engine::Size& size, float x, float y, float g)
{
    // The accent number becomes a TileType and so picks one of the skin's tile colours.
    RoundedButton* button = RibbonPanel::addButton(
        this, {label, icon, getSkinTileColor(skinType, static_cast<TileType>(accent)), false, std::move(action)},
        skinType, size, engine::Vec2(x, y), g);
    buttons.push_back(button);
    return button;
}

void FMODPopUp::setOnTop(bool onTop)
{
    // Coming back on top needs no step here, because a cancelled press is not resumed.
    if (!onTop)
        RibbonPanel::cancelPresses(cancelledOnCover);
}
