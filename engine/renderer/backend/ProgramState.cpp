/*
 * Keeps the uniform bytes and textures that a draw takes along with its program. A setter picks
 * the stages from the location's shader stage, then works on each stage's own byte offset: uniform
 * data is padded if the program's reflection asks for it, cut to the room available and copied
 * into that stage's buffer, while textures go into a map keyed by offset. Both paths first compare
 * with what is stored and call SceneChanges::note() only on a difference, so setting an equal
 * value again leaves the scene unchanged.
 */
#include "engine/renderer/backend/ProgramState.h"

#include <algorithm>
#include <cstring>

#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/TextureBackend.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine::backend {
namespace {

// VERTEX_AND_FRAGMENT passes both this test and writesFragment, so one call can fill both buffers.
bool writesVertex(ShaderStage stage)
{
    return stage == ShaderStage::VERTEX || stage == ShaderStage::VERTEX_AND_FRAGMENT;
}

bool writesFragment(ShaderStage stage)
{
    return stage == ShaderStage::FRAGMENT || stage == ShaderStage::VERTEX_AND_FRAGMENT;
}

// Spreads packed elements of `packedSize` bytes to a stride of `paddedSize` bytes. Only
// whole source bytes that exist are read and only bytes inside the uniform are written.
void padElements(const char* source, std::size_t sourceSize, char* target,
                 std::size_t targetSize, std::size_t count, std::size_t packedSize,
                 std::size_t paddedSize)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * packedSize;
        const std::size_t to = i * paddedSize;
        // Both positions only grow, so once one is past its end no later element can fit either.
        if (from >= sourceSize || to >= targetSize)
            return;
        // With 20 source bytes and vectors of 12, the second element starts at 12 and copies only
        // the 8 bytes left.
        const std::size_t n = std::min({packedSize, sourceSize - from, targetSize - to});
        std::memcpy(target + to, source + from, n);
    }
}

// Lays tightly packed three-component data out as the buffer holds it. Two vectors of three floats
// come as 24 bytes and become 32: bytes 0-11 stay, 12-23 move to 16-27, and the gaps stay zero.
std::vector<char> padUniform(const UniformInfo& info, const char* data, std::size_t size)
{
    std::vector<char> padded(info.size, 0);
    // A negative count becomes zero elements instead of a huge unsigned number.
    const auto count = static_cast<std::size_t>(std::max(info.count, 0));
    if (static_cast<UniformBaseType>(info.type) == UniformBaseType::BOOL) {
        // Booleans take one byte each, so three bytes are spread to four.
        padElements(data, size, padded.data(), padded.size(), count, 3, 4);
        return padded;
    }
    // A 3x3 matrix is three columns, each padded like a vector of three.
    const std::size_t vectors = info.isMatrix ? count * 3 : count;
    // Components are four bytes here: one matrix gives three vectors, 36 bytes in and 48 out.
    padElements(data, size, padded.data(), padded.size(), vectors, 12, 16);
    return padded;
}

}  // namespace

ProgramState::ProgramState(Program* program)
    : _program(program), _vertexLayout(std::make_shared<VertexLayout>())
{
    _program->retain();
    // The buffers get their final size here and start zeroed; nothing later resizes them.
    _vertexUniformBuffer.assign(_program->getUniformBufferSize(ShaderStage::VERTEX), 0);
    _fragmentUniformBuffer.assign(_program->getUniformBufferSize(ShaderStage::FRAGMENT), 0);
}

// Copying the texture maps retains each texture through TextureInfo. The layout is a shared
// pointer, so a change made to it through either state shows in both.
ProgramState::ProgramState(const ProgramState& other)
    : Ref(),
      _program(other._program),
      _vertexUniformBuffer(other._vertexUniformBuffer),
      _fragmentUniformBuffer(other._fragmentUniformBuffer),
      _vertexTextureInfos(other._vertexTextureInfos),
      _fragmentTextureInfos(other._fragmentTextureInfos),
      _vertexLayout(other._vertexLayout)
{
    _program->retain();
}

ProgramState::~ProgramState()
{
    _program->release();
}

ProgramState* ProgramState::clone() const
{
    return new ProgramState(*this);
}

UniformLocation ProgramState::getUniformLocation(const std::string& name) const
{
    return _program->getUniformLocation(name);
}

UniformLocation ProgramState::getBuiltinUniformLocation(Uniform name) const
{
    return _program->getUniformLocation(name);
}

void ProgramState::setUniform(const UniformLocation& location, const void* data,
                              std::size_t size)
{
    // Null data leaves the stored value as it is.
    if (!data)
        return;
    if (writesVertex(location.shaderStage))
        setStageUniform(ShaderStage::VERTEX, location.location[0], data, size);
    if (writesFragment(location.shaderStage))
        setStageUniform(ShaderStage::FRAGMENT, location.location[1], data, size);
}

void ProgramState::setStageUniform(ShaderStage stage, int offset, const void* data,
                                   std::size_t size)
{
    // An offset of -1 marks a uniform the stage does not have.
    if (offset < 0)
        return;
    std::vector<char>& buffer = bufferOf(stage);
    const auto start = static_cast<std::size_t>(offset);
    if (start >= buffer.size())
        return;
    const UniformInfo info = _program->getUniformInfo(stage, offset);
    // An offset where no uniform starts reflects as size 0, which leaves no room and makes the
    // write below do nothing. With 80 bytes in the buffer, a 64-byte uniform at offset 64 gets 16.
    const std::size_t room = std::min<std::size_t>(info.size, buffer.size() - start);
    if (info.needConvert) {
        const std::vector<char> padded = padUniform(info, static_cast<const char*>(data), size);
        // The padded copy spans the whole uniform, so elements the caller did not supply are
        // written as zero.
        writeUniformBytes(buffer.data() + start, padded.data(), std::min(room, padded.size()));
        return;
    }
    // Without padding, data shorter than the uniform changes only its leading bytes.
    writeUniformBytes(buffer.data() + start, data, std::min(size, room));
}

// Layers and drawing nodes set their matrices every time they are drawn; only a new value
// changes the scene.
void ProgramState::writeUniformBytes(char* target, const void* data, std::size_t size)
{
    // The comparison is bytewise, so 0.0f and -0.0f count as different values.
    if (std::memcmp(target, data, size) == 0)
        return;
    std::memcpy(target, data, size);
    SceneChanges::note();
}

void ProgramState::setTexture(const UniformLocation& location, int slot,
                              TextureBackend* texture)
{
    if (writesVertex(location.shaderStage))
        setStageTexture(_vertexTextureInfos, location.location[0], slot, texture);
    if (writesFragment(location.shaderStage))
        setStageTexture(_fragmentTextureInfos, location.location[1], slot, texture);
}

void ProgramState::setStageTexture(TextureInfos& infos, int offset, int slot,
                                   TextureBackend* texture)
{
    if (offset < 0)
        return;
    TextureInfo& info = infos[offset];
    // The size test comes first because a location seen for the first time has empty lists, on
    // which front() must not be called.
    if (info.getSlots().size() == 1 && info.getSlots().front() == slot && info.getTextures().front() == texture)
        return;
    info.set(slot, texture);
    SceneChanges::note();
}

void ProgramState::getVertexUniformBuffer(char** buffer, std::size_t& size)
{
    *buffer = _vertexUniformBuffer.data();
    // The caller gets the live bytes, not a copy. Writes through the pointer skip the comparison
    // and the scene note made by setUniform.
    size = _vertexUniformBuffer.size();
}

void ProgramState::getFragmentUniformBuffer(char** buffer, std::size_t& size)
{
    *buffer = _fragmentUniformBuffer.data();
    size = _fragmentUniformBuffer.size();
}

std::vector<char>& ProgramState::bufferOf(ShaderStage stage)
{
    // Any stage other than VERTEX selects the fragment buffer, so callers pass a single stage, as
    // setUniform does.
    return stage == ShaderStage::VERTEX ? _vertexUniformBuffer : _fragmentUniformBuffer;
}

}  // namespace engine::backend
