/*
 * Makes one shared cache on first use and finds animations in it by name.
 */
#include "engine/core/AnimationCache.h"

#include <new>

#include "engine/core/Animation.h"

namespace engine {

AnimationCache* AnimationCache::s_instance = nullptr;

AnimationCache* AnimationCache::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) AnimationCache();
    }
    return s_instance;
}

void AnimationCache::destroyInstance() {
    if (s_instance != nullptr) {
        AnimationCache* cache = s_instance;
        // Cleared before the release, so a getInstance call made during destruction gets a new
        // cache, not the dying one.
        s_instance = nullptr;
        cache->release();
    }
}

AnimationCache::~AnimationCache() {
    for (auto& named : _animations) {
        named.second->release();
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = _animations.find(name);
    // The caller gets a borrowed pointer: no reference is added for it.
    return found == _animations.end() ? nullptr : found->second;
}

} // namespace engine
