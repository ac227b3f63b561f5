#pragma once

#include "engine/core/Director.h"

// The running director's pieces the content nodes reach for on almost every draw.
namespace engine::directorshortcuts {

inline float contentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

inline Renderer* renderer()
{
    return Director::getInstance()->getRenderer();
}

}  // namespace engine::directorshortcuts
