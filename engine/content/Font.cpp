/*
 * Routes texture loading and the content scale factor of fonts through the Director, with null for
 * an empty path or a missing texture cache.
 */
#include "engine/content/Font.h"

#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"

namespace engine {

Texture2D* Font::loadTexture(const std::string& path)
{
    if (path.empty()) {
        return nullptr;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache != nullptr ? cache->addImage(path) : nullptr;
}

float Font::contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace engine
