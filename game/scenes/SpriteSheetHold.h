#pragma once

#include <string>
#include <vector>

#include "game/scenes/SpriteSheets.h"

// The sprite sheets and pictures a scene shows, held for as long as the scene lives (see
// holdSpriteSheet and holdPicture).
class SpriteSheetHold {
public:
    SpriteSheetHold() = default;
    ~SpriteSheetHold();
    SpriteSheetHold(const SpriteSheetHold&) = delete;
    SpriteSheetHold& operator=(const SpriteSheetHold&) = delete;

    // `drawnScale` as for holdSpriteSheet.
    void add(const std::string& base, SheetLoad load, float drawnScale = 1.0f);
    // Sheets shown together at once (see holdSpriteSheetsNow).
    void addNow(const std::vector<std::string>& bases, float drawnScale = 1.0f);
    void addPicture(const std::string& file);
    void releaseAll();

private:
    bool holds(const std::string& base) const;

    std::vector<std::string> _sheets;
    std::vector<std::string> _pictures;
};
