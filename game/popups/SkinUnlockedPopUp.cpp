/*
 * Announces a skin on a panel in that skin's colours, with its buttons at the bottom and the
 * sample row borrowed from SkinPopUp above them. Buttons come first, then the taller background,
 * then the row, which is placed from the cursor.
 */
#include "game/popups/SkinUnlockedPopUp.h"

#include <utility>

#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/SkinPopUp.h"

bool SkinUnlockedPopUp::init(SkinType skin, std::function<void()> first, std::function<void()> second)
{
    if (!BasicPopUp::init(skin))
        return false;
    LocManager* loc = LocManager::getInstance();
    // The second action alone picks the form; an empty first action still gets its button.
    if (second) {
        addButton(loc->getText(TextKeys::button_applyNow), tileColor3, std::move(first), "ui_icon_okay");
        addButton(loc->getText(TextKeys::button_tryLater), tileColor2, std::move(second), "ui_icon_cancel");
    } else {
        addButton(loc->getText(TextKeys::button_great), tileColor3, std::move(first), "ui_icon_okay");
    }
    const float u = buttonSize.height;
    engine::Size grown = getContentSize();
    grown.height += 2.0f * u;
    setBackground(grown, backgroundColor);

    // Dressed as the skin's own card: its sample row sits just above the buttons.
    const SkinPopUp::SampleRow row = SkinPopUp::addSampleRow(this, skin, cursor.y - 0.375f * u);
    // Missing tiles are skipped, so the list can be shorter than the row and an index in it need
    // not match a shape.
    for (ArtifactTile* tile : row.tiles)
        if (tile != nullptr)
            sampleTiles.push_back(tile);
    nameLabel = row.name;
    setTitle(loc->getText(TextKeys::prompt_skinUnlocked));
    return true;
}
