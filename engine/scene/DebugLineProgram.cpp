/*
 * Sets up one program state for coloured debug vertices and lends it to draw commands. The
 * constructor describes the vertex layout once; after that updateProjection writes the matrix and
 * apply attaches the state to a command. If the program or its state can't be had, _programState
 * stays null and updateProjection does nothing.
 */
#include "engine/scene/DebugLineProgram.h"

#include <cstddef>
#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

DebugLineProgram::DebugLineProgram()
{
    // Set before the early returns so that the location names a stage even without a program.
    _mvpLocation.shaderStage = backend::ShaderStage::VERTEX;
    backend::Program* program = backend::Program::getBuiltinProgram(backend::ProgramType::POSITION_COLOR);
    if (program == nullptr) {
        return;
    }
    _programState = new (std::nothrow) backend::ProgramState(program);
    if (_programState == nullptr) {
        return;
    }
    const auto attributes = program->getActiveAttributes();
    backend::VertexLayout& layout = *_programState->getVertexLayout();
    // Locations are looked up by name, and an attribute the program doesn't report is left out.
    // The position starts at byte 0 and the colour at 12.
    if (auto it = attributes.find("a_position"); it != attributes.end()) {
        layout.setAttribute("a_position", it->second.location, backend::VertexFormat::FLOAT3,
                            offsetof(Vertex, position), false);
    }
    if (auto it = attributes.find("a_color"); it != attributes.end()) {
        layout.setAttribute("a_color", it->second.location, backend::VertexFormat::FLOAT4, offsetof(Vertex, color),
                            false);
    }
    layout.setStride(sizeof(Vertex));
    _mvpLocation = _programState->getUniformLocation("u_MVPMatrix");
}

DebugLineProgram::~DebugLineProgram()
{
    if (_programState != nullptr) {
        _programState->release();
    }
}

void DebugLineProgram::updateProjection()
{
    if (_programState == nullptr) {
        return;
    }
    const Mat4& projection = Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    // The state is shared, so this one write serves each command that apply has pointed at it. The
    // vertices are already in world space and need no model matrix.
    _programState->setUniform(_mvpLocation, projection.m, sizeof projection.m);
}

void DebugLineProgram::apply(CustomCommand& command) const
{
    // A null state is handed on as it is. The draw type is set to plain arrays because the
    // vertices come without indices.
    command.getPipelineDescriptor().programState = _programState;
    command.setDrawType(CustomCommand::DrawType::ARRAY);
}

}  // namespace engine
