#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Renderer;

// A scene's navigation mesh with its crowd and obstacles. The engine ships no mesh builder and
// no crowd simulation, so a mesh holds no agents or obstacles and stepping or drawing it
// changes nothing; the scene's hooks call it all the same so that one can be attached.
class NavigationMesh : public Ref {
public:
    static NavigationMesh* create();

    // Moves agents and obstacles by one step; there are none to move.
    void update(float deltaTime);
    // Draws the debug view while the flag is on; there is no geometry to draw.
    void debugDraw(Renderer* renderer);

    bool isDebugDrawEnabled() const { return _debugDraw; }
    void setDebugDrawEnable(bool enable) { _debugDraw = enable; }
    unsigned int getStepCount() const { return _steps; }

private:
    NavigationMesh() = default;

    bool _debugDraw = false;
    unsigned int _steps = 0;
};

} // namespace engine
