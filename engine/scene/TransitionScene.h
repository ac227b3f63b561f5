#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that stands between an outgoing and an incoming scene while the change plays out.
// It runs the exit of the one and the entry of the other itself, so the director's scene
// switch leaves both alone when either side is a transition.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

protected:
    TransitionScene() = default;
};

} // namespace engine
