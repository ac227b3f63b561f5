#pragma once

#include <cstdint>

#include "engine/renderer/SceneChanges.h"

namespace engine::backend {

// A number no texture or buffer content has had before in this process: a new one for every
// change, so (object, stamp) names one content even when a freed object's address comes back.
inline uint64_t nextContentStamp()
{
    static uint64_t last = 0;
    SceneChanges::note();
    return ++last;
}

}  // namespace engine::backend
