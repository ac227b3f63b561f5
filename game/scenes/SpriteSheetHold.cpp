/*
 * Pairs each hold it takes in the shared counts with one release. A name is recorded once its hold
 * is taken, and releaseAll, which the destructor also runs, gives back one hold per recorded name.
 */
#include "game/scenes/SpriteSheetHold.h"

#include <algorithm>

SpriteSheetHold::~SpriteSheetHold()
{
    releaseAll();
}

void SpriteSheetHold::add(const std::string& base, SheetLoad load, float drawnScale)
{
    // A scene built again over itself asks a second time; it still holds the sheet once.
    if (holds(base)) {
        // The sheet may still be decoding from an earlier request for it ahead; its frames are
        // needed now.
        if (load == SheetLoad::now)
            readySpriteSheet(base);
        return;
    }
    holdSpriteSheet(base, load, drawnScale);
    _sheets.push_back(base);
}

void SpriteSheetHold::addNow(const std::vector<std::string>& bases, float drawnScale)
{
    std::vector<std::string> fresh;
    for (const std::string& base : bases) {
        if (holds(base))
            readySpriteSheet(base);
        else
            fresh.push_back(base);
    }
    // A name listed twice in bases is held twice and recorded twice, so the releases still
    // balance.
    holdSpriteSheetsNow(fresh, drawnScale);
    _sheets.insert(_sheets.end(), fresh.begin(), fresh.end());
}

bool SpriteSheetHold::holds(const std::string& base) const
{
    return std::find(_sheets.begin(), _sheets.end(), base) != _sheets.end();
}

void SpriteSheetHold::addPicture(const std::string& file)
{
    if (std::find(_pictures.begin(), _pictures.end(), file) != _pictures.end())
        return;
    holdPicture(file);
    _pictures.push_back(file);
}

void SpriteSheetHold::releaseAll()
{
    for (const std::string& base : _sheets)
        releaseSpriteSheet(base);
    // Emptied so that a second call, such as the destructor's, counts nothing off again.
    _sheets.clear();
    for (const std::string& file : _pictures)
        releasePicture(file);
    _pictures.clear();
}
