#include "game/scenes/SpriteSheets.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace {

void addSheet(const std::string& file)
{
    // The cache ignores a missing sheet without a word; start-up should say what is missing.
    if (!engine::FileUtils::getInstance()->isFileExist(file))
        engine::printLog("Sprite sheet %s is missing; its frames are not loaded", file.c_str());
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file);
}

struct HeldSheet {
    int holds = 0;
    // Non-zero while the picture is decoded ahead: the number of that request, so a request
    // made for an earlier hold of the same sheet finds it is not the one waited for.
    int pendingRequest = 0;
};

std::map<std::string, HeldSheet>& heldSheets()
{
    static std::map<std::string, HeldSheet> sheets;
    return sheets;
}

int nextRequestNumber()
{
    static int number = 0;
    return ++number;
}

// The sheet's picture as the texture cache names it, or empty when the sheet is missing.
std::string picturePath(const std::string& base)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string sheet = base + ".plist";
    const std::string fullPath = files->fullPathForFilename(sheet);
    if (fullPath.empty() || !files->isFileExist(fullPath))
        return {};
    return engine::SpriteFrameCache::texturePathForSheet(files->getValueMapFromFile(fullPath), sheet);
}

// `picture` as picturePath gives it.
void loadAhead(const std::string& base, const std::string& picture, HeldSheet& held)
{
    if (picture.empty()) {
        loadSpriteSheet(base); // says what is missing
        return;
    }
    const int request = nextRequestNumber();
    held.pendingRequest = request;
    engine::Director::getInstance()->getTextureCache()->addImageAsync(picture, [base, picture, request](engine::Texture2D*) {
        auto found = heldSheets().find(base);
        if (found != heldSheets().end() && found->second.pendingRequest == request) {
            found->second.pendingRequest = 0;
            loadSpriteSheet(base);
        } else if (found == heldSheets().end()) {
            // Released while it was decoded: the cache made the texture all the same.
            engine::Director::getInstance()->getTextureCache()->removeTextureForKey(picture);
        }
    });
}

// Counts one hold off; true when that was the last one and what it held is loaded, so the
// caller drops it.
bool dropHold(const std::string& key)
{
    auto found = heldSheets().find(key);
    if (found == heldSheets().end())
        return false;
    if (--found->second.holds > 0)
        return false;
    const bool loaded = found->second.pendingRequest == 0;
    heldSheets().erase(found);
    return loaded;
}

// Counts one hold on; true when it is the first, which the caller then loads. A later hold
// asking for the sheet now has it loaded at once if it is still being decoded ahead.
bool countHold(const std::string& base, SheetLoad load)
{
    if (++heldSheets()[base].holds == 1)
        return true;
    if (load == SheetLoad::now)
        readySpriteSheet(base);
    return false;
}

// The sheet's picture (as picturePath gives it), which the texture cache is told is drawn at
// most at `drawnScale`.
std::string pictureDrawnAt(const std::string& base, float drawnScale)
{
    const std::string picture = picturePath(base);
    if (!picture.empty())
        engine::Director::getInstance()->getTextureCache()->setLargestDrawnScale(picture, drawnScale);
    return picture;
}

// A first hold's load; `picture` as picturePath gives it.
void loadHeld(const std::string& base, const std::string& picture, SheetLoad load)
{
    if (load == SheetLoad::now)
        loadSpriteSheet(base);
    else
        loadAhead(base, picture, heldSheets()[base]);
}

} // namespace

void loadSpriteSheet(const std::string& base)
{
    addSheet(base + ".plist");
}

void loadNumberedSpriteSheets(const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        loadSpriteSheet(prefix + std::to_string(i));
}

void unloadSpriteSheet(const std::string& base)
{
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(base + ".plist");
    engine::Director::getInstance()->getTextureCache()->removeTextureForKey(base + ".png");
}

void unloadNumberedSpriteSheets(const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        unloadSpriteSheet(prefix + std::to_string(i));
}

void holdSpriteSheet(const std::string& base, SheetLoad load, float drawnScale)
{
    if (countHold(base, load))
        loadHeld(base, pictureDrawnAt(base, drawnScale), load);
}

void holdSpriteSheetsNow(const std::vector<std::string>& bases, float drawnScale)
{
    // The first holds' pictures are all decoded before any of their frames go in.
    std::vector<std::pair<std::string, std::string>> firstHolds;  // the sheet and its picture
    std::vector<std::string> pictures;
    for (const std::string& base : bases) {
        if (!countHold(base, SheetLoad::now))
            continue;
        firstHolds.emplace_back(base, pictureDrawnAt(base, drawnScale));
        if (!firstHolds.back().second.empty())
            pictures.push_back(firstHolds.back().second);
    }
    engine::Director::getInstance()->getTextureCache()->addImages(pictures);
    for (const auto& [base, picture] : firstHolds)
        loadHeld(base, picture, SheetLoad::now);
}

void releaseSpriteSheet(const std::string& base)
{
    if (dropHold(base))
        unloadSpriteSheet(base);
}

void readySpriteSheet(const std::string& base)
{
    auto found = heldSheets().find(base);
    if (found == heldSheets().end() || found->second.pendingRequest == 0)
        return;
    found->second.pendingRequest = 0;
    loadSpriteSheet(base);
}

bool isSpriteSheetReady(const std::string& base)
{
    auto found = heldSheets().find(base);
    return found != heldSheets().end() && found->second.pendingRequest == 0;
}

void holdPicture(const std::string& file)
{
    if (++heldSheets()[file].holds == 1)
        engine::Director::getInstance()->getTextureCache()->addImage(file);
}

void releasePicture(const std::string& file)
{
    if (dropHold(file))
        engine::Director::getInstance()->getTextureCache()->removeTextureForKey(file);
}
