#pragma once

#include <vector>

#include "engine/base/Rect.h"

// A layer that tells passing notices (the completion banner) which parts of the screen they
// must leave uncovered: its read-outs, its buttons and its board, in world coordinates.
class KeepClearAreas {
public:
    virtual std::vector<engine::Rect> getKeepClearAreas() const = 0;

protected:
    ~KeepClearAreas() = default;
};
