/*
 * Swaps a batch's program for a simpler one when the batch's own state allows it. select() is the
 * way in: it checks the source state, makes the twin state on first use, copies the projection and
 * texture across, and returns a descriptor pointing at the twin. The twin state is kept between
 * calls and refilled each time. The caller decides whether the vertices or texels are white enough
 * for the twin, with samplesPlainWhite() answering for the texels.
 */
#include "engine/renderer/BatchProgramTwin.h"

#include <algorithm>

#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/TextureBackend.h"

namespace engine {

using backend::ProgramState;
using backend::ProgramType;
using backend::ShaderStage;
using backend::Uniform;

BatchProgramTwin::~BatchProgramTwin()
{
    if (_state != nullptr)
        _state->release();
}

const backend::PipelineDescriptor& BatchProgramTwin::select(
    const backend::PipelineDescriptor& descriptor)
{
    ProgramState* source = descriptor.programState;
    // The checks run in this order so that the twin's program is not looked up for a batch that
    // cannot use it.
    if (source == nullptr || !hasTwin(*source) || !makeState())
        return descriptor;
    copyProjection(*source);
    copyTexture(*source);
    // The returned reference is to this member, so the next successful select() overwrites what an
    // earlier one returned.
    _descriptor = descriptor;
    _descriptor.programState = _state;
    return _descriptor;
}

// Only the plain sprite program, whose fragment stage is the texel times the colour and
// nothing else; a state that computes uniforms as it draws keeps its own program.
bool BatchProgramTwin::hasTwin(ProgramState& source) const
{
    char* fragmentBytes = nullptr;
    std::size_t fragmentSize = 0;
    source.getFragmentUniformBuffer(&fragmentBytes, fragmentSize);
    // A fragment stage with uniforms of its own could change the colour in ways the twin would not
    // repeat, so its uniform buffer must be empty.
    return source.getProgram()->getProgramType() == ProgramType::POSITION_TEXTURE_COLOR &&
           source.getCallbackUniforms().empty() && fragmentSize == 0;
}

bool BatchProgramTwin::makeState()
{
    if (_state != nullptr)
        return true;
    if (_unavailable)
        return false;
    backend::Program* program = backend::Program::getBuiltinProgram(_twin);
    // A missing program is remembered, so later batches fall back at once without another lookup.
    _unavailable = program == nullptr;
    if (_unavailable)
        return false;
    _state = new ProgramState(program);
    V3F_C4B_T2F::describeLayout(*_state);
    return true;
}

void BatchProgramTwin::copyProjection(ProgramState& source)
{
    const int offset = source.getBuiltinUniformLocation(Uniform::MVP_MATRIX).location[0];
    char* bytes = nullptr;
    std::size_t size = 0;
    source.getVertexUniformBuffer(&bytes, size);
    // A negative offset means the source has no such uniform; one past the end has no bytes to
    // copy.
    if (offset < 0 || static_cast<std::size_t>(offset) >= size)
        return;
    const std::size_t matrixSize =
        source.getProgram()->getUniformInfo(ShaderStage::VERTEX, offset).size;
    // The copy never reads past the source buffer: a 64-byte matrix at offset 32 of an 80-byte
    // buffer would be cut to 48 bytes.
    _state->setUniform(_state->getBuiltinUniformLocation(Uniform::MVP_MATRIX), bytes + offset,
                       std::min(matrixSize, size - static_cast<std::size_t>(offset)));
}

void BatchProgramTwin::copyTexture(const ProgramState& source)
{
    const backend::UniformLocation target = _state->getBuiltinUniformLocation(Uniform::TEXTURE);
    // A twin without a texture uniform has nothing to fill.
    if (target.location[0] < 0 && target.location[1] < 0)
        return;
    const int offset = source.getBuiltinUniformLocation(Uniform::TEXTURE).location[1];
    const auto& infos = source.getFragmentTextureInfos();
    const auto found = infos.find(offset);
    if (found == infos.end() || found->second.getTextures().empty())
        return;
    _state->setTexture(target, found->second.getSlots().front(), found->second.getTextures().front());
}

bool BatchProgramTwin::samplesPlainWhite(const ProgramState& state)
{
    const auto& infos = state.getFragmentTextureInfos();
    // With no texture bound nothing is known to be white, so the answer is no; the loop alone
    // would have said yes.
    if (infos.empty())
        return false;
    for (const auto& [location, info] : infos)
        for (const backend::TextureBackend* texture : info.getTextures())
            if (texture == nullptr || !texture->isPlainWhite())
                return false;
    return true;
}

}  // namespace engine
