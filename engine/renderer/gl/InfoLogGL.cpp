/*
 * Fetches a shader's or program's info log as a string, with one routine that takes the matching
 * pair of GL query functions.
 */
#include "engine/renderer/gl/InfoLogGL.h"

#include <vector>

namespace engine::backend {
namespace {

using GetLength = void (*)(GLuint, GLenum, GLint*);
using GetText = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

std::string read(GLuint object, GetLength getLength, GetText getText)
{
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 1 means an empty log.
    if (length <= 1)
        return {};
    std::vector<char> text(static_cast<std::size_t>(length));
    getText(object, length, nullptr, text.data());
    // Copies up to the terminator, so the string does not contain it.
    return std::string(text.data());
}

}  // namespace

std::string InfoLogGL::ofShader(GLuint shader)
{
    return read(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string InfoLogGL::ofProgram(GLuint program)
{
    return read(program, glGetProgramiv, glGetProgramInfoLog);
}

}  // namespace engine::backend
