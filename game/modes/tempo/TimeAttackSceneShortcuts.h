#pragma once

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"

// What the time-attack scene's parts ask of the window and the skin on almost every layout.
namespace timeattack {

inline SkinType currentSkin()
{
    return LayoutMetrics::getInstance()->getCurrentSkin();
}

inline engine::Size windowSize()
{
    return engine::Director::getInstance()->getWinSizeInPixels();
}

}  // namespace timeattack
