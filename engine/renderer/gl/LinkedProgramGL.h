#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>

namespace engine::backend {

class ShaderModuleGL;

// A GL program linked from one vertex and one fragment stage. Programs built from the same
// two source texts get the same stages from the shader cache and therefore share one link.
// Attributes keep the locations the vertex stage reflected, so the program's answers and the
// linked program agree.
class LinkedProgramGL {
public:
    // The link of this pair, made when no living program has it yet.
    static std::shared_ptr<LinkedProgramGL> get(ShaderModuleGL* vertex, ShaderModuleGL* fragment);

    ~LinkedProgramGL();
    LinkedProgramGL(const LinkedProgramGL&) = delete;
    LinkedProgramGL& operator=(const LinkedProgramGL&) = delete;

    // 0 when the stages did not link.
    GLuint getProgram() const { return _program; }
    // The driver's link log; empty when it had nothing to say.
    const std::string& getLinkLog() const { return _linkLog; }

private:
    LinkedProgramGL(ShaderModuleGL* vertex, ShaderModuleGL* fragment);

    ShaderModuleGL* _vertex;    // retained: the pair is this link's key
    ShaderModuleGL* _fragment;  // retained
    GLuint _program = 0;
    std::string _linkLog;
};

}  // namespace engine::backend
