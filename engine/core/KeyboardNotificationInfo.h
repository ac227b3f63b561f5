#pragma once

#include "engine/base/Rect.h"

namespace engine {

// What the on-screen keyboard is about to do or did, in the view's coordinates.
struct KeyboardNotificationInfo {
    Rect begin;
    Rect end;
    // Seconds.
    float duration = 0.0f;
};

} // namespace engine
