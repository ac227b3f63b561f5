#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Rect.h"

namespace engine {
class Node;
}

// What nodes draw, as upright boxes in world coordinates, for the notices that pass over a
// screen and must leave its read-outs and buttons uncovered. An empty box means nothing.
class CoveredArea {
public:
    // What the node and its shown children cover where they stand now.
    static engine::Rect of(const engine::Node* node);
    // What they cover with the node placed in the world by `toWorld` instead of where it is.
    static engine::Rect of(const engine::Node* node, const engine::AffineTransform& toWorld);
    // What they will cover once the node has grown (or shrunk) to the scale it is heading for,
    // standing where it stands: a node that scales in from nothing covers nothing yet.
    static engine::Rect atScale(const engine::Node* node, float scaleX, float scaleY);
    // What the node draws itself, ignoring its children, where it stands now.
    static engine::Rect own(const engine::Node* node, const engine::AffineTransform& toWorld);
    // The smallest box holding both; an empty one adds nothing.
    static engine::Rect unite(const engine::Rect& area, const engine::Rect& more);
    static bool isEmpty(const engine::Rect& area);
};
