/*
 * Stacks the menu's buttons in one column on a ribbon panel. init fixes the panel's size from the
 * row count first, then collects the rows bottom first as specs, each with its text, icon, colour,
 * touch flag and action, and turns every spec into a button. The finished buttons are kept in
 * rows, and the two that setOnTop acts on are picked out of them at the end.
 */
#include "game/popups/PuzzleMenuPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/ui/RibbonPanel.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"

bool PuzzleMenuPopUp::init(SkinType skin, std::function<void()> onHome, std::function<void()> onOptions,
                           std::function<void()> onPuzzleSelect, std::function<void()> onDownload,
                           std::function<void()> onTempPuzzle, std::function<void()> onRetry, float g, float t)
{
    if (!PopUp::init())
        return false;
    const bool developer = GameDataManager::getInstance()->isDevMode();
    // Has to match the number of rows pushed below, two of them for developers only: the panel's
    // height comes from it before any row exists.
    const float rowCount = developer ? 6.0f : 4.0f;
    // With g = 10 and t = 80, W is 340 and q is 55, so the four-row panel is 270 + 27.5 + 220 =
    // 517.5 high.
    const float W = 10.0f * g + 3.0f * t;
    const float q = (W - 12.0f * g) / 4.0f;
    const engine::Size size(W, 27.0f * g + q / 2.0f + rowCount * q);

    const engine::Color3B screenBackground = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
    auto tile = [skin](TileType type) { return getSkinTileColor(skin, type); };
    const RibbonPanel::Parts parts =
        RibbonPanel::build(this, size, screenBackground, g, q / 2.0f, tile(TileType::circle));
    panel = parts.body;

    titleLabel = RibbonPanel::addTitle(this, LocManager::getInstance()->createLabel(TextKeys::menu, 0, 0.8f * q / 2.0f),
                                       screenBackground, size, g, q / 2.0f);

    const LocManager* loc = LocManager::getInstance();
    std::vector<RibbonPanel::Row> rowSpecs;
    rowSpecs.push_back({loc->getText(TextKeys::menu_retry), "ui_icon_retry", tile(TileType::circle), true,
                        std::move(onRetry)});
    rowSpecs.push_back({loc->getText(TextKeys::menu_puzzleSelect), "ui_icon_next", tile(TileType::triangle), true,
                        std::move(onPuzzleSelect)});
    if (developer) {
        // The developers' own rows keep their English names.
        rowSpecs.push_back({"temp puzzle", "ui_icon_skins", tile(TileType::cross), true,
                            std::move(onTempPuzzle)});
        rowSpecs.push_back({"download", "ui_icon_save", tile(TileType::cross), true, std::move(onDownload)});
    }
    rowSpecs.push_back({loc->getText(TextKeys::menu_options), "ui_icon_settings", tile(TileType::hexagon), true,
                        std::move(onOptions)});
    // Home lets its touch through: the scene it leaves for may want it.
    rowSpecs.push_back({loc->getText(TextKeys::menu_home), "ui_icon_home", tile(TileType::square), false,
                        std::move(onHome)});

    // A button is 2g shorter than its row, which leaves that much space between neighbours: 35
    // high in a row of 55 when g is 10.
    const engine::Size buttonSize(W - 14.0f * g, q - 2.0f * g);
    for (std::size_t k = 0; k < rowSpecs.size(); ++k) {
        const engine::Vec2 at(W / 2.0f, 6.0f * g + q / 2.0f + static_cast<float>(k) * q);
        rows.push_back(RibbonPanel::addButton(this, std::move(rowSpecs[k]), skin, buttonSize, at, g));
    }
    // Counted from the end because the developer rows shift the indices: options and home are 2
    // and 3 of four rows, but 4 and 5 of six. A row pushed after home would break this.
    buttons = {rows[rows.size() - 2], rows.back()};
    return true;
}

void PuzzleMenuPopUp::setOnTop(bool onTop)
{
    if (!onTop)
        RibbonPanel::cancelPresses(buttons);
}
