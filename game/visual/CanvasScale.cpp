/*
 * Null and zero-height layers are passed over; a first usable layer 300 high and a height of 600
 * give 2.
 */
#include "game/visual/CanvasScale.h"

#include "engine/scene/Node.h"

float canvasScale(std::initializer_list<const engine::Node*> layers, float height)
{
    for (const engine::Node* layer : layers)
        if (layer != nullptr && layer->getContentSize().height > 0.0f)
            return height / layer->getContentSize().height;
    return 1.0f;
}
