#include "game/scenes/SpriteSheets.h"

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
