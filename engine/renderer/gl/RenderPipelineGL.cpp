/*
 * Packs a draw's stages, vertex layout, attachment formats and blending into a fixed block of
 * bytes, and uses that block to find or create the matching pipeline state. An update builds the
 * key, hashes it, asks the cache and creates a state only on a miss. The chosen state stays
 * current until the next update, and is null after one that fails.
 */
#include "engine/renderer/gl/RenderPipelineGL.h"

#include <xxhash.h>

#include <cstring>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/TextureBackend.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/gl/PipelineStateGL.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"

namespace engine::backend {
namespace {

// Writes the low byte first whatever the host's own order: 0x01020304 at 16 makes bytes 16 to 19
// hold 4, 3, 2, 1. The caller must keep at + 3 inside the key.
void put32(RenderPipelineGL::Key& key, std::size_t at, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        key[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put64(RenderPipelineGL::Key& key, std::size_t at, uint64_t value)
{
    put32(key, at, static_cast<uint32_t>(value));
    put32(key, at + 4, static_cast<uint32_t>(value >> 32));
}

template <typename E>
uint32_t word(E value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Step mode, stride, offset, format and normalisation; not the name or index.
uint32_t attributeWord(const VertexLayout& layout, const VertexLayout::Attribute& attribute)
{
    const uint32_t instance =
        layout.getVertexStepMode() == VertexLayout::VertexStepMode::INSTANCE ? 1u : 0u;
    // A normalised per-vertex attribute with stride 20 and offset 12 gives 20 << 16 | 12 << 6 | 1,
    // which is 0x140301, with the format added in bits 1 to 5.
    return instance << 31 | (static_cast<uint32_t>(layout.getStride()) & 0x7fffu) << 16 |
           (static_cast<uint32_t>(attribute.offset) & 0x3ffu) << 6 |
           (word(attribute.format) & 0x1fu) << 1 | (attribute.needToBeNormallized ? 1u : 0u);
}

PixelFormat formatOf(const TextureBackend* texture, PixelFormat fallback)
{
    return texture ? texture->getTextureFormat() : fallback;
}

}  // namespace

RenderPipelineGL::RenderPipelineGL() = default;

RenderPipelineGL::~RenderPipelineGL() = default;

bool RenderPipelineGL::buildKey(const PipelineDescriptor& pipeline,
                                const RenderPassDescriptor& pass, Key& key)
{
    // The hash covers the whole array, so bytes nothing is written to, such as spare attribute
    // slots and 157 to 159, have to be equal in equal keys.
    key.fill(0);
    ProgramState* programState = pipeline.programState;
    auto* program = programState ? dynamic_cast<ProgramGL*>(programState->getProgram()) : nullptr;
    if (!program)
        return false;
    const VertexLayout& layout = *programState->getVertexLayout();
    // Attributes take four bytes each from 16 up to 143; a 33rd would run into the colour format
    // at 144.
    if (layout.getAttributes().size() > kMaxKeyAttributes)
        return false;
    put64(key, 0, program->getVertexShaderModule()->getHashValue());
    put64(key, 8, program->getFragmentShaderModule()->getHashValue());
    std::size_t at = 16;
    for (const auto& [name, attribute] : layout.getAttributes()) {
        put32(key, at, attributeWord(layout, attribute));
        at += 4;
    }
    const PixelFormat color = pass.needColorAttachment
                                  ? formatOf(pass.colorAttachmentsTexture, PixelFormat::AUTO)
                                  : PixelFormat::AUTO;
    // Either test brings in both formats, with D24S8 standing in where no texture is given. With
    // both tests off the two are NONE, so attached textures then make no difference to the key.
    const bool depthStencil = pass.depthTestEnabled || pass.stencilTestEnabled;
    const PixelFormat depth = depthStencil
                                  ? formatOf(pass.depthAttachmentTexture, PixelFormat::D24S8)
                                  : PixelFormat::NONE;
    const PixelFormat stencil = depthStencil
                                    ? formatOf(pass.stencilAttachmentTexture, PixelFormat::D24S8)
                                    : PixelFormat::NONE;
    put32(key, 144, word(color));
    put32(key, 148, word(depth));
    put32(key, 152, word(stencil));
    const BlendDescriptor& blend = pipeline.blendDescriptor;
    key[156] = blend.blendEnabled ? 1 : 0;
    put32(key, 160, word(blend.writeMask));
    put32(key, 164, word(blend.rgbBlendOperation));
    put32(key, 168, word(blend.alphaBlendOperation));
    put32(key, 172, word(blend.sourceRGBBlendFactor));
    put32(key, 176, word(blend.destinationRGBBlendFactor));
    put32(key, 180, word(blend.sourceAlphaBlendFactor));
    put32(key, 184, word(blend.destinationAlphaBlendFactor));
    return true;
}

void RenderPipelineGL::update(const PipelineDescriptor& pipeline,
                              const RenderPassDescriptor& pass)
{
    // Cleared first so that an early return cannot leave the previous draw's state current.
    _state = nullptr;
    Key key;
    if (!buildKey(pipeline, pass, key))
        return;
    const uint32_t hash = XXH32(key.data(), key.size(), 0);
    _state = _cache.find(hash, key);
    if (_state)
        return;
    // The unchecked cast relies on buildKey, which returns true only for a ProgramGL.
    const auto& program = static_cast<const ProgramGL&>(*pipeline.programState->getProgram());
    PipelineStateGL* made = PipelineStateGL::create(
        program, *pipeline.programState->getVertexLayout(), pipeline.blendDescriptor);
    // A failure is not cached, so the next update with this combination tries to create it again.
    if (!made)
        return;
    _cache.insert(hash, key, made);
    // The cache keeps the state alive from here on and _state merely borrows it, so the release
    // has to come after the insert.
    made->release();
    _state = made;
}

}  // namespace engine::backend
