/*
 * Balances each hold on a seasonal sprite sheet with one release: show() swaps sheets and
 * remembers the name, and the destructor releases the last one.
 */
#include "game/visual/SkinSheetHold.h"

#include "game/scenes/SpriteSheets.h"

SkinSheetHold::~SkinSheetHold()
{
    if (!_sheet.empty())
        releaseSpriteSheet(_sheet);
}

void SkinSheetHold::show(SkinType skin)
{
    const std::string sheet = sheetOf(skin);
    // Repeated calls must not hold twice, since only one release follows.
    if (sheet == _sheet)
        return;
    if (!sheet.empty())
        holdSpriteSheet(sheet, SheetLoad::now);
    if (!_sheet.empty())
        releaseSpriteSheet(_sheet);
    _sheet = sheet;
}

std::string SkinSheetHold::sheetOf(SkinType skin)
{
    // resource: ResourcesX/hallowseve-skin.plist
    // resource: ResourcesX/autumn-skin.plist
    switch (skin) {
    case SkinType::tilvan7: return "ResourcesX/hallowseve-skin";
    case SkinType::tilvan8: return "ResourcesX/autumn-skin";
    default: return {};
    }
}
