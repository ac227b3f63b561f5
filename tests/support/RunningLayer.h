// The layer a scene is built around, as the director runs it.
#pragma once

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/ui/SceneLayer.h"

namespace tilvan::test {

// The first child of the director's running scene that is a Layer; null without one.
template <typename Layer>
Layer* runningLayer()
{
    return sceneLayer<Layer>(engine::Director::getInstance()->getRunningScene());
}

} // namespace tilvan::test
