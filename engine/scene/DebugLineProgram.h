#pragma once

#include "engine/base/Color4F.h"
#include "engine/base/Vec3.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class CustomCommand;
namespace backend {
class ProgramState;
}

// The shading the debug views of the navigation mesh and the physics world share: world-space
// vertices with a colour each, drawn through the director's projection.
class DebugLineProgram {
public:
    struct Vertex {
        Vec3 position;
        Color4F color;
    };
    static_assert(sizeof(Vertex) == 28, "the debug vertex is three position and four colour floats");

    DebugLineProgram();
    ~DebugLineProgram();
    DebugLineProgram(const DebugLineProgram&) = delete;
    DebugLineProgram& operator=(const DebugLineProgram&) = delete;

    // Takes the director's projection as the matrix of every command drawn with it.
    void updateProjection();
    // Points the command at this program.
    void apply(CustomCommand& command) const;

private:
    backend::ProgramState* _programState = nullptr;
    backend::UniformLocation _mvpLocation;
};

}  // namespace engine
