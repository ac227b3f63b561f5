#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/TypeUtils.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class LinkedProgramGL;
class ProgramGL;
class VertexLayout;

// What one pipeline-cache entry sets for a draw: the program's link of its two stages (shared
// with every entry of the same stages whose layout keeps the reflected attribute locations),
// its uniforms matched to the stages' uniform buffers, and the blend state with the colour
// mask.
class PipelineStateGL : public Ref {
public:
    // Fragment textures use the unit of their binding; vertex textures start here.
    static constexpr GLint kVertexTextureUnitBase = 16;

    // Null when the stages do not link.
    static PipelineStateGL* create(const ProgramGL& program, const VertexLayout& layout,
                                   const BlendDescriptor& blend);
    ~PipelineStateGL() override;

    void apply() const;
    // Into the window the program draws upright, moved up by `nudge` in clip space; into
    // textures y mirrored.
    void setUpright(bool upright, float nudge) const;
    // The buffers hold each stage's uniforms in the engine's layout (3-component vectors and
    // matrix columns padded to 16 bytes); they are repacked for GL here. Uniforms whose bytes
    // are what the program was last given are not sent again.
    void uploadUniforms(const char* vertexBytes, std::size_t vertexSize,
                        const char* fragmentBytes, std::size_t fragmentSize) const;

    GLuint getProgram() const;

private:
    struct UniformSlot {
        GLint location = -1;
        GLenum type = 0;
        GLsizei elements = 0;
        bool vertexStage = false;
        std::size_t offset = 0;
        std::size_t stride = 0;  // bytes from one array element to the next
    };

    PipelineStateGL(std::shared_ptr<LinkedProgramGL> link, const BlendDescriptor& blend);
    void matchUniforms(const ProgramGL& program);
    void uploadUniform(const UniformSlot& slot, const char* bytes, std::size_t size) const;

    std::shared_ptr<LinkedProgramGL> _link;
    BlendDescriptor _blend;
    ColorWriteChannels _mask;
    std::vector<UniformSlot> _uniforms;
    // Room for the largest uniform repacked, made once so that draws allocate nothing.
    mutable std::vector<float> _floats;
    mutable std::vector<GLint> _ints;
};

}  // namespace engine::backend
