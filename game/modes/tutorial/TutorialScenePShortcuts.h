#pragma once

#include "engine/core/Director.h"

// What the tutorial scene's parts share: the prompt marker that puts the logo first, and the
// window in pixels they lay out against.
namespace tutorialp {

constexpr const char* kLogoMarker = "[logoFirst]";

inline engine::Size windowPixels()
{
    return engine::Director::getInstance()->getWinSizeInPixels();
}

}  // namespace tutorialp
