// The layer a scene is built around.
#pragma once

#include "engine/scene/Scene.h"

// The first child of the scene that is a Layer; null without one or without a scene.
template <typename Layer>
Layer* sceneLayer(const engine::Scene* scene)
{
    if (scene == nullptr)
        return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<Layer*>(child))
            return layer;
    return nullptr;
}
