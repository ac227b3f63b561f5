#pragma once

#include "engine/core/Director.h"

// The window in pixels, which the scenes, boards and pop-ups lay themselves out against.
inline engine::Size windowPixels()
{
    return engine::Director::getInstance()->getWinSizeInPixels();
}
