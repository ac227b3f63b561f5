#pragma once

#include <recastnavigation/DebugDraw.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/DebugLineProgram.h"

namespace engine {

class Renderer;

// Collects what the navigation debug utilities draw into batches of points, lines and
// triangles, and submits one draw per batch, between two commands that hold the renderer's
// depth state around them.
class NavMeshDebugDraw : public duDebugDraw {
public:
    using Vertex = DebugLineProgram::Vertex;
    struct Batch {
        backend::PrimitiveType type;
        bool depthWrite;
        std::size_t start;
        std::size_t end;
        float size;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;

    void depthMask(bool state) override { _depthWrite = state; }
    void texture(bool) override {}
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(float x, float y, float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int color, float u, float v) override;
    void end() override;

    void clear();
    // Adds the framing commands and one command per batch with vertices to the renderer.
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Batch>& getBatches() const { return _batches; }
    // The batches' commands as the last draw prepared them.
    const std::vector<std::unique_ptr<CustomCommand>>& getCommands() const { return _commands; }

private:
    void upload();

    std::vector<Vertex> _vertices;
    std::vector<Batch> _batches;
    std::unique_ptr<Batch> _open;
    bool _depthWrite = true;
    bool _dirty = false;
    // Owns the vertex buffer every batch's command draws from.
    CustomCommand _bufferHolder;
    std::vector<std::unique_ptr<CustomCommand>> _commands;
    CallbackCommand _beginCommand;
    CallbackCommand _endCommand;
    bool _savedDepthTest = false;
    bool _savedDepthWrite = false;
    DebugLineProgram _program;
};

}  // namespace engine
