/*
 * Declares a line collector that keeps its vertices, the draw command and the shader program
 * together, so one object can be refilled and redrawn.
 */
#pragma once

#include <vector>

#include "engine/base/Color4F.h"
#include "engine/base/Vec3.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/DebugLineProgram.h"

namespace engine {

class Renderer;

// Gathers the physics world's debug lines and draws them as one line list.
class PhysicsDebugDrawer3D {
public:
    using Vertex = DebugLineProgram::Vertex;

    PhysicsDebugDrawer3D();
    ~PhysicsDebugDrawer3D();

    void drawLine(const Vec3& from, const Vec3& to, const Color4F& color);
    void clear();
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const CustomCommand& getCommand() const { return _command; }

private:
    // Two entries per line, start then end.
    std::vector<Vertex> _vertices;
    // True while _vertices may differ from what the vertex buffer holds.
    bool _dirty = false;
    CustomCommand _command;
    DebugLineProgram _program;
};

}  // namespace engine
