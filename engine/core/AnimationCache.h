#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Animation;

// Named animations that sprites can look up; holds one reference to each.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    // A later use makes a fresh, empty cache.
    static void destroyInstance();

    ~AnimationCache() override;

    // Null when no animation has that name.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    std::unordered_map<std::string, Animation*> _animations;

    static AnimationCache* s_instance;
};

} // namespace engine
