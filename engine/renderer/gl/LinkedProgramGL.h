#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::backend {

class ShaderModuleGL;

// A GL program linked from one vertex and one fragment stage. Programs built from the same
// two source texts get the same stages from the shader cache and therefore share one link.
// Attributes keep the locations the vertex stage reflected, so the program's answers and the
// linked program agree.
//
// Uniform values belong to the GL program, so what they were last set from is kept here for
// every pipeline state drawing with it.
class LinkedProgramGL {
public:
    using AttributeLocations = std::vector<std::pair<std::string, GLuint>>;

    // The uniform buffers the program's uniforms were last set from, and by which user (its
    // reading of the bytes); null when they were never set.
    struct UniformMemory {
        const void* setter = nullptr;
        std::vector<char> vertex;
        std::vector<char> fragment;
    };

    // The link of this pair, made when no living program has it yet.
    static std::shared_ptr<LinkedProgramGL> get(ShaderModuleGL* vertex, ShaderModuleGL* fragment);
    // A link of the pair of its own, with attributes at other locations than reflected.
    static std::shared_ptr<LinkedProgramGL> linkWith(ShaderModuleGL* vertex,
                                                     ShaderModuleGL* fragment,
                                                     const AttributeLocations& locations);

    ~LinkedProgramGL();
    LinkedProgramGL(const LinkedProgramGL&) = delete;
    LinkedProgramGL& operator=(const LinkedProgramGL&) = delete;

    // 0 when the stages did not link.
    GLuint getProgram() const { return _program; }
    // The driver's link log; empty when it had nothing to say.
    const std::string& getLinkLog() const { return _linkLog; }
    ShaderModuleGL* getVertexModule() const { return _vertex; }
    UniformMemory& getUniformMemory() { return _uniformMemory; }
    // Draws upright (into the window), moved up by `nudge` in clip space, or y mirrored (into
    // textures, the default). The program has to be in use.
    void setUpright(bool upright, float nudge);

private:
    LinkedProgramGL(ShaderModuleGL* vertex, ShaderModuleGL* fragment,
                    const AttributeLocations& locations);

    ShaderModuleGL* _vertex;    // retained: the pair is this link's key
    ShaderModuleGL* _fragment;  // retained
    GLuint _program = 0;
    std::string _linkLog;
    GLint _uprightLocation = -1;
    bool _upright = false;
    float _nudge = 0.0f;
    UniformMemory _uniformMemory;
};

}  // namespace engine::backend
