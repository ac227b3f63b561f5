#include "engine/renderer/gl/LinkedProgramGL.h"

#include <map>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/renderer/gl/InfoLogGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"

namespace engine::backend {
namespace {

using Key = std::pair<const ShaderModuleGL*, const ShaderModuleGL*>;

std::map<Key, std::weak_ptr<LinkedProgramGL>>& links()
{
    static std::map<Key, std::weak_ptr<LinkedProgramGL>> table;
    return table;
}

}  // namespace

std::shared_ptr<LinkedProgramGL> LinkedProgramGL::get(ShaderModuleGL* vertex,
                                                      ShaderModuleGL* fragment)
{
    std::weak_ptr<LinkedProgramGL>& entry = links()[Key(vertex, fragment)];
    std::shared_ptr<LinkedProgramGL> link = entry.lock();
    if (!link) {
        link.reset(new LinkedProgramGL(vertex, fragment));
        entry = link;
    }
    return link;
}

LinkedProgramGL::LinkedProgramGL(ShaderModuleGL* vertex, ShaderModuleGL* fragment)
    : _vertex(vertex), _fragment(fragment)
{
    _vertex->retain();
    _fragment->retain();
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex->getShader());
    glAttachShader(program, fragment->getShader());
    for (const auto& [name, info] : vertex->getAttributeInfo())
        glBindAttribLocation(program, static_cast<GLuint>(info.location), name.c_str());
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    _linkLog = InfoLogGL::ofProgram(program);
    glDetachShader(program, vertex->getShader());
    glDetachShader(program, fragment->getShader());
    if (status != GL_TRUE) {
        printLog("Can not link program: %s", _linkLog.c_str());
        glDeleteProgram(program);
        return;
    }
    _program = program;
}

LinkedProgramGL::~LinkedProgramGL()
{
    auto& table = links();
    auto it = table.find(Key(_vertex, _fragment));
    if (it != table.end() && it->second.expired())
        table.erase(it);
    glDeleteProgram(_program);
    _vertex->release();
    _fragment->release();
}

}  // namespace engine::backend
