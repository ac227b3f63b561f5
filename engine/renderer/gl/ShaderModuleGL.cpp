#include "engine/renderer/gl/ShaderModuleGL.h"

#include <vector>

#include "engine/platform/Log.h"

namespace engine::backend {
namespace {

// The source's own main runs first under another name; the wrapper then mirrors the
// position. A #version line has to stay first, so the rename goes after it.
std::string flipVertexY(const std::string& source)
{
    std::size_t bodyStart = 0;
    const std::size_t firstCode = source.find_first_not_of(" \t\r\n");
    if (firstCode != std::string::npos && source.compare(firstCode, 8, "#version") == 0) {
        const std::size_t lineEnd = source.find('\n', firstCode);
        bodyStart = lineEnd == std::string::npos ? source.size() : lineEnd + 1;
    }
    std::string wrapped = source.substr(0, bodyStart);
    if (bodyStart == source.size() && !wrapped.empty() && wrapped.back() != '\n')
        wrapped += '\n';
    wrapped += "#define main engineVertexMain\n";
    wrapped.append(source, bodyStart, std::string::npos);
    wrapped += "\n#undef main\n"
               "void main() { engineVertexMain(); gl_Position.y = -gl_Position.y; }\n";
    return wrapped;
}

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1)
        return {};
    std::vector<char> text(static_cast<std::size_t>(length));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

}  // namespace

ShaderModuleGL::ShaderModuleGL(ShaderStage stage, const std::string& source)
    : ShaderModule(stage)
{
    const bool vertex = stage == ShaderStage::VERTEX;
    const std::string text = vertex ? flipVertexY(source) : source;
    _shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* sources[] = {text.c_str()};
    glShaderSource(_shader, 1, sources, nullptr);
    glCompileShader(_shader);
    GLint status = GL_FALSE;
    glGetShaderiv(_shader, GL_COMPILE_STATUS, &status);
    _compiled = status == GL_TRUE;
    if (!_compiled)
        printLog("Can not compile shader: %s", shaderLog(_shader).c_str());
}

ShaderModuleGL::~ShaderModuleGL()
{
    glDeleteShader(_shader);
}

}  // namespace engine::backend
