/*
 * Checks the triangles of a draw and works out the material that decides whether neighbouring
 * commands can share a draw call. init stores the triangles first, then compares program type,
 * texture and blend function with those of the previous init; only a change sets blending again
 * and may rehash the id. Refused triangles leave an empty command that still has its material
 * updated.
 */
#include "engine/renderer/TrianglesCommand.h"

#include <xxhash.h>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"

namespace engine {
namespace {

// The hashed material key, in the machine's byte order.
struct MaterialKey {
    uint64_t texture;
    uint64_t programType;
    int32_t blendSource;
    int32_t blendDestination;
};
// Two 8-byte and two 4-byte fields fill the 24 bytes exactly, so no padding with undefined content
// can alter the hash.
static_assert(sizeof(MaterialKey) == 24, "the key is hashed as raw bytes");

// A missing state or program counts as CUSTOM, which keeps such a command out of batching.
uint64_t programTypeOf(const backend::ProgramState* state)
{
    if (!state || !state->getProgram())
        return static_cast<uint64_t>(backend::ProgramType::CUSTOM);
    return static_cast<uint64_t>(state->getProgram()->getProgramType());
}

bool fitsBatchArrays(const TrianglesCommand::Triangles& t)
{
    return t.vertCount >= 0 && t.indexCount >= 0 &&
           t.vertCount <= TrianglesCommand::MAX_VERTICES &&
           t.indexCount <= TrianglesCommand::MAX_INDICES;
}

// A null array is accepted only with a count of zero, so an empty command passes without a log
// line.
bool hasArrays(const TrianglesCommand::Triangles& t)
{
    return (t.verts || t.vertCount == 0) && (t.indices || t.indexCount == 0);
}

}  // namespace

TrianglesCommand::TrianglesCommand()
    : RenderCommand(Type::TRIANGLES_COMMAND),
      _programType(static_cast<uint64_t>(backend::ProgramType::CUSTOM))
{
}

void TrianglesCommand::init(float globalOrder, backend::TextureBackend* texture,
                            const BlendFunc& blendType, const Triangles& triangles,
                            const Mat4& modelView, uint32_t flags)
{
    RenderCommand::init(globalOrder, modelView, flags);
    setTriangles(triangles);
    _modelView = modelView;
    updateMaterial(texture, blendType);
}

void TrianglesCommand::setTriangles(const Triangles& triangles)
{
    if (!fitsBatchArrays(triangles)) {
        printLog("TrianglesCommand: %d vertices and %d indices do not fit the batch "
                 "(at most %d and %d); nothing is drawn",
                 triangles.vertCount, triangles.indexCount, MAX_VERTICES, MAX_INDICES);
        // This also drops triangles kept from an earlier init, whose arrays may no longer be
        // alive.
        _triangles = Triangles();
        return;
    }
    if (!hasArrays(triangles)) {
        printLog("TrianglesCommand: %d vertices and %d indices without their arrays; "
                 "nothing is drawn",
                 triangles.vertCount, triangles.indexCount);
        _triangles = Triangles();
        return;
    }
    _triangles = triangles;
    // Drops a trailing partial triangle: 8 indices become 6, and 2 become 0.
    _triangles.indexCount -= _triangles.indexCount % 3;
}

void TrianglesCommand::updateMaterial(backend::TextureBackend* texture,
                                      const BlendFunc& blendType)
{
    const uint64_t programType = programTypeOf(_pipelineDescriptor.programState);
    // The flag lets the first call through even when its values equal the constructor's (CUSTOM,
    // null texture, BlendFunc::DISABLE); otherwise blending would not be set up and
    // `_skipBatching` would not be raised here.
    if (_materialKnown && programType == _programType && texture == _texture &&
        blendType == _blendType)
        return;
    _materialKnown = true;
    _programType = programType;
    _texture = texture;
    _blendType = blendType;

    enableBlending(blendType);

    // Programs made from caller sources carry uniforms of their own, so they never batch.
    if (programType == static_cast<uint64_t>(backend::ProgramType::CUSTOM)) {
        _skipBatching = true;
        return;
    }
    if (_skipBatching)
        return;
    generateMaterialID();
}

void TrianglesCommand::generateMaterialID()
{
    const MaterialKey key{reinterpret_cast<uint64_t>(_texture), _programType,
                          static_cast<int32_t>(_blendType.src),
                          static_cast<int32_t>(_blendType.dst)};
    _materialID = XXH32(&key, sizeof(key), 0);
}

bool TrianglesCommand::hasSameMaterial(const TrianglesCommand& other) const
{
    return _materialID == other._materialID && _texture == other._texture &&
           _programType == other._programType && _blendType == other._blendType;
}

}  // namespace engine
