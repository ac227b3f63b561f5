#pragma once

#include "game/app/LayoutMetrics.h"

// What the time-attack scene's parts ask of the skin on almost every layout.
namespace timeattack {

inline SkinType currentSkin()
{
    return LayoutMetrics::getInstance()->getCurrentSkin();
}

}  // namespace timeattack
