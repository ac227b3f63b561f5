#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/TextureInfo.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Program;
class TextureBackend;
class VertexLayout;

// What a drawable hands to the renderer with each command: its program, the bytes of the
// program's uniforms per stage, the textures at its samplers and its vertex layout. On this
// backend a uniform location is a byte offset into a stage's buffer.
class ProgramState : public Ref {
public:
    using UniformCallback = std::function<void(ProgramState*, const UniformLocation&)>;
    using UniformCallbacks =
        std::unordered_map<UniformLocation, UniformCallback, UniformLocationHash>;
    using TextureInfos = std::unordered_map<int, TextureInfo>;

    // `program` must not be null; it is retained.
    explicit ProgramState(Program* program);
    ~ProgramState() override;

    // Same program, copies of the uniform bytes and textures, the same shared layout; the
    // uniform callbacks stay behind.
    ProgramState* clone() const;

    Program* getProgram() const { return _program; }
    UniformLocation getUniformLocation(const std::string& name) const;
    UniformLocation getBuiltinUniformLocation(Uniform name) const;

    // Never writes past the uniform (as the program reflects it) or the stage's buffer.
    void setUniform(const UniformLocation& location, const void* data, std::size_t size);
    void setTexture(const UniformLocation& location, int slot, TextureBackend* texture);

    void getVertexUniformBuffer(char** buffer, std::size_t& size);
    void getFragmentUniformBuffer(char** buffer, std::size_t& size);
    const TextureInfos& getVertexTextureInfos() const { return _vertexTextureInfos; }
    const TextureInfos& getFragmentTextureInfos() const { return _fragmentTextureInfos; }
    UniformCallbacks& getCallbackUniforms() { return _callbackUniforms; }
    const std::shared_ptr<VertexLayout>& getVertexLayout() const { return _vertexLayout; }

private:
    ProgramState(const ProgramState& other);

    void setStageUniform(ShaderStage stage, int offset, const void* data, std::size_t size);
    void setStageTexture(TextureInfos& infos, int offset, int slot, TextureBackend* texture);
    static void writeUniformBytes(char* target, const void* data, std::size_t size);
    std::vector<char>& bufferOf(ShaderStage stage);

    Program* _program = nullptr;
    UniformCallbacks _callbackUniforms;
    std::vector<char> _vertexUniformBuffer;
    std::vector<char> _fragmentUniformBuffer;
    TextureInfos _vertexTextureInfos;
    TextureInfos _fragmentTextureInfos;
    std::shared_ptr<VertexLayout> _vertexLayout;
};

}  // namespace engine::backend
