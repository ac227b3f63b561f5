#pragma once

#include <vector>

#include "engine/base/Rect.h"

namespace engine {
class Node;
}

// A layer that tells passing notices (the completion banner) which parts of the screen they
// must leave uncovered: its read-outs, its buttons and its board, in world coordinates, where
// they will stand once what is coming in has arrived. A notice placed by them need not move
// while the screen builds.
class KeepClearAreas {
public:
    virtual std::vector<engine::Rect> getKeepClearAreas() const = 0;
    // Whether the layer places `node`, a node of another's that it moves or grows into its
    // place: the layer's areas hold it where it will rest, and where it stands now says nothing.
    virtual bool placesNode(const engine::Node* node) const
    {
        (void)node;
        return false;
    }
    // Whether the screen may turn into another at any frame (a check is due whose answer can
    // bring a new screen over it, as a run's end does): a notice yet to show waits for the answer
    // rather than take a place the new screen would drive it from.
    virtual bool isAboutToChange() const { return false; }

protected:
    ~KeepClearAreas() = default;
};
