// The layer a scene is built around, as the director runs it.
#pragma once

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace tilvan::test {

// The first child of the director's running scene that is a Layer; null without one.
template <typename Layer>
Layer* runningLayer()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr)
        return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<Layer*>(child))
            return layer;
    return nullptr;
}

} // namespace tilvan::test
