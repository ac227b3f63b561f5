// Skins built over the generated sheets, drawn headless when a frame is asked for.
#pragma once

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {

template <int W, int H>
class SkinArtTest : public BuiltArtFrameTest<W, H> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest<W, H>::SetUp();
        if (this->IsSkipped())
            return;
        // The seasonal skins load their own sheets, as in the game.
        for (const char* sheet : {"tilvan-sheet.plist", "skin12-sheet.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // The skins' number labels leave font atlases in the cache.
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        FontFreeType::shutdownFreeType();
        BuiltArtFrameTest<W, H>::TearDown();
    }

    static bool shows(const Sprite* sprite, const std::string& frameName)
    {
        return sprite != nullptr &&
               sprite->getSpriteFrame() == SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    }

    template <typename Skin>
    static Skin* makeSkin(int kind, int number = 2, int blocked = -1, int special = 0, float side = 100.0f,
                          float inset = 5.0f)
    {
        auto* skin = new Skin();
        skin->init(static_cast<TileType>(kind), special, Size(side, side), number, blocked, inset,
                   (side - 2 * inset) / 320.0f);
        skin->autorelease();
        return skin;
    }
};

}  // namespace engine::test
