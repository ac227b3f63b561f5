#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "engine/renderer/backend/ShaderModule.h"

namespace engine::backend {

// One compiled GLSL ES stage. A vertex stage is wrapped so that it writes y flipped: every
// render target then keeps its top row first, as the renderer's formulas expect.
class ShaderModuleGL : public ShaderModule {
public:
    ShaderModuleGL(ShaderStage stage, const std::string& source);
    ~ShaderModuleGL() override;

    // The GL shader object, kept even when compiling failed (linking it then fails).
    GLuint getShader() const { return _shader; }
    bool isCompiled() const { return _compiled; }

private:
    GLuint _shader = 0;
    bool _compiled = false;
};

}  // namespace engine::backend
