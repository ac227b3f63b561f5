#pragma once

#include <string>

#include "game/visual/SkinType.h"

// The sheet of a seasonal skin's own frames, held by whatever draws art of that skin (a tile,
// a power-up box, a reel) for as long as it lives. Most players never choose those skins, so
// their sheets are loaded only while something shows them. Showing another skin holds its
// sheet before the former one is let go, so a sheet both use is not dropped and read again.
class SkinSheetHold {
public:
    SkinSheetHold() = default;
    ~SkinSheetHold();
    SkinSheetHold(const SkinSheetHold&) = delete;
    SkinSheetHold& operator=(const SkinSheetHold&) = delete;

    // Loads the skin's sheet at once if no one holds it yet: the caller makes its frames next.
    void show(SkinType skin);

    // The sheet's name without ".plist"; empty for skins drawn from the sheets always loaded.
    static std::string sheetOf(SkinType skin);

private:
    std::string _sheet;
};
