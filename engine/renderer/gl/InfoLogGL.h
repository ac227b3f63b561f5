#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace engine::backend {

// The driver's compile and link logs, empty when it had nothing to say.
class InfoLogGL {
public:
    static std::string ofShader(GLuint shader);
    static std::string ofProgram(GLuint program);
};

}  // namespace engine::backend
