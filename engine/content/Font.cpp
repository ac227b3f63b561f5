#include "engine/content/Font.h"

#include "engine/core/Director.h"

#if __has_include("engine/content/TextureCache.h")
#include "engine/content/TextureCache.h"
#endif

namespace engine {

namespace {

template <class D>
float scaleOf(D* director)
{
    if constexpr (requires(D* d) { d->getContentScaleFactor(); }) {
        return director != nullptr ? director->getContentScaleFactor() : 1.0f;
    } else {
        return 1.0f;
    }
}

template <class D>
Texture2D* addImageThrough(D* director, const std::string& path)
{
    if constexpr (requires(D* d) { d->getTextureCache()->addImage(path); }) {
        auto* cache = director != nullptr ? director->getTextureCache() : nullptr;
        return cache != nullptr ? cache->addImage(path) : nullptr;
    } else {
        return nullptr;
    }
}

} // namespace

Texture2D* Font::loadTexture(const std::string& path)
{
    return path.empty() ? nullptr : addImageThrough(Director::getInstance(), path);
}

float Font::contentScaleFactor()
{
    return scaleOf(Director::getInstance());
}

} // namespace engine
