#pragma once

#include <unordered_map>

#include "engine/base/Rect.h"

namespace engine {

class SpriteFrame;

// Cap insets recorded for a texture: one default and one per sprite frame (not retained).
struct NinePatchInfo {
    Rect capInsetSize;
    std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

}  // namespace engine
