// Sprite-sheet property lists turned into frames, polygon meshes and aliases, as the game's
// art arrives.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace engine;
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    const ValueMap sheet = FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    auto* texture = new Texture2D();  // no pixels: frames only point at it
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(sheet, texture, "fuzz.plist");
    // Every mesh that was kept is read whole, as a sprite drawing it would.
    auto frames = sheet.find("frames");
    if (frames != sheet.end() && frames->second.getType() == Value::Type::Map) {
        for (const auto& [name, entry] : frames->second.asValueMap()) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            if (frame == nullptr || !frame->hasPolygonInfo())
                continue;
            const auto& mesh = frame->getPolygonInfo().triangles;
            unsigned int sum = 0;
            for (int i = 0; i < mesh.indexCount; ++i)
                sum += static_cast<unsigned int>(mesh.verts[mesh.indices[i]].colors.r);
            (void)sum;
        }
    }
    SpriteFrameCache::destroyInstance();
    texture->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
