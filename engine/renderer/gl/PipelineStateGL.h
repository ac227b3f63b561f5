#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/TypeUtils.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class ProgramGL;
class VertexLayout;

// What one pipeline-cache entry sets for a draw: a program linked from the two stages with
// the layout's attribute locations, its uniforms matched to the stages' uniform buffers, and
// the blend state with the colour mask.
class PipelineStateGL : public Ref {
public:
    // Fragment textures use the unit of their binding; vertex textures start here.
    static constexpr GLint kVertexTextureUnitBase = 16;

    // Null, with the link log written, when the stages do not link.
    static PipelineStateGL* create(const ProgramGL& program, const VertexLayout& layout,
                                   const BlendDescriptor& blend);
    ~PipelineStateGL() override;

    void apply() const;
    // The buffers hold each stage's uniforms in the engine's layout (3-component vectors and
    // matrix columns padded to 16 bytes); they are repacked for GL here.
    void uploadUniforms(const char* vertexBytes, std::size_t vertexSize,
                        const char* fragmentBytes, std::size_t fragmentSize) const;

    GLuint getProgram() const { return _program; }

private:
    struct UniformSlot {
        GLint location = -1;
        GLenum type = 0;
        GLsizei elements = 0;
        bool vertexStage = false;
        std::size_t offset = 0;
        std::size_t stride = 0;  // bytes from one array element to the next
    };

    PipelineStateGL(GLuint program, const BlendDescriptor& blend);
    void matchUniforms(const ProgramGL& program);
    void uploadUniform(const UniformSlot& slot, const char* bytes, std::size_t size) const;

    GLuint _program;
    BlendDescriptor _blend;
    ColorWriteChannels _mask;
    std::vector<UniformSlot> _uniforms;
};

}  // namespace engine::backend
