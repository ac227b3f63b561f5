#pragma once

#include <string>
#include <vector>

#include "game/scenes/SpriteSheets.h"

// The sprite sheets a scene shows, held for as long as the scene lives (see holdSpriteSheet).
class SpriteSheetHold {
public:
    SpriteSheetHold() = default;
    ~SpriteSheetHold();
    SpriteSheetHold(const SpriteSheetHold&) = delete;
    SpriteSheetHold& operator=(const SpriteSheetHold&) = delete;

    void add(const std::string& base, SheetLoad load);
    void releaseAll();

private:
    std::vector<std::string> _sheets;
};
