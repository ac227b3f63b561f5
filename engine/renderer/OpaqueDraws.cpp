/*
 * Finds draws whose blending would only copy the source, and gives them a descriptor with blending
 * off. select passes the original through unless the blend, the program and the textures all
 * qualify. The vertices are not looked at, so the alpha they carry plays no part in the answer.
 */
#include "engine/renderer/OpaqueDraws.h"

#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/TextureBackend.h"

namespace engine {

using backend::BlendFactor;
using backend::BlendOperation;
using backend::ProgramType;

namespace {

// Where the source alpha is 1, SRC_ALPHA multiplies by 1 just as ONE does.
bool factorIsOneForOpaque(BlendFactor factor)
{
    return factor == BlendFactor::ONE || factor == BlendFactor::SRC_ALPHA;
}

}  // namespace

bool OpaqueDraws::blendWritesOpaqueSource(const backend::BlendDescriptor& blend)
{
    // A source of 0.6 with alpha 1 over 0.3 gives 0.6 * 1 + 0.3 * (1 - 1) = 0.6, the source
    // itself. With blending already off there is nothing to gain, so the answer is false.
    return blend.blendEnabled && blend.rgbBlendOperation == BlendOperation::ADD &&
           blend.alphaBlendOperation == BlendOperation::ADD &&
           factorIsOneForOpaque(blend.sourceRGBBlendFactor) &&
           factorIsOneForOpaque(blend.sourceAlphaBlendFactor) &&
           blend.destinationRGBBlendFactor == BlendFactor::ONE_MINUS_SRC_ALPHA &&
           blend.destinationAlphaBlendFactor == BlendFactor::ONE_MINUS_SRC_ALPHA;
}

bool OpaqueDraws::keepsSourceAlpha(backend::ProgramState& state)
{
    const backend::Program* program = state.getProgram();
    if (program == nullptr)
        return false;
    const auto type = program->getProgramType();
    const bool plain = type == ProgramType::POSITION_TEXTURE_COLOR ||
                       type == ProgramType::POSITION_TEXTURE || type == ProgramType::POSITION_COLOR;
    char* fragmentBytes = nullptr;
    std::size_t fragmentSize = 0;
    state.getFragmentUniformBuffer(&fragmentBytes, fragmentSize);
    // Fragment uniforms, or uniforms set while drawing, could change the alpha, so a program with
    // either is turned down.
    return plain && state.getCallbackUniforms().empty() && fragmentSize == 0;
}

bool OpaqueDraws::texturesOpaque(const backend::ProgramState& state)
{
    // A state without fragment textures passes, while a null texture fails.
    for (const auto& [location, info] : state.getFragmentTextureInfos())
        for (const backend::TextureBackend* texture : info.getTextures())
            if (texture == nullptr || !texture->isOpaque())
                return false;
    return true;
}

const backend::PipelineDescriptor& OpaqueDraws::select(const backend::PipelineDescriptor& descriptor)
{
    if (descriptor.programState == nullptr || !blendWritesOpaqueSource(descriptor.blendDescriptor) ||
        !keepsSourceAlpha(*descriptor.programState) || !texturesOpaque(*descriptor.programState))
        return descriptor;
    // The caller's descriptor stays as it was. The reference returned is to _descriptor, which the
    // next draw that qualifies overwrites, so it must be used before then.
    _descriptor = descriptor;
    _descriptor.blendDescriptor.blendEnabled = false;
    return _descriptor;
}

}  // namespace engine
