/*
 * Links pairs of shader stages and shares the result between users of the same pair. get looks the
 * pair up in a table of weak pointers and links only when no living program is found; linkWith
 * bypasses the table for callers that need other attribute locations. A link that failed is still
 * an object, with program 0 and its log.
 */
#include "engine/renderer/gl/LinkedProgramGL.h"

#include <map>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/renderer/gl/InfoLogGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"

namespace engine::backend {
namespace {

using Key = std::pair<const ShaderModuleGL*, const ShaderModuleGL*>;

// Weak pointers keep the table from holding programs alive; the last user's release destroys the
// link, whose destructor removes the entry.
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
        AttributeLocations locations;
        for (const auto& [name, info] : vertex->getAttributeInfo())
            locations.emplace_back(name, static_cast<GLuint>(info.location));
        link.reset(new LinkedProgramGL(vertex, fragment, locations));
        // A failed link is stored too, so the same pair is not linked again while someone still
        // holds it.
        entry = link;
    }
    return link;
}

std::shared_ptr<LinkedProgramGL> LinkedProgramGL::linkWith(ShaderModuleGL* vertex,
                                                           ShaderModuleGL* fragment,
                                                           const AttributeLocations& locations)
{
    return std::shared_ptr<LinkedProgramGL>(new LinkedProgramGL(vertex, fragment, locations));
}

LinkedProgramGL::LinkedProgramGL(ShaderModuleGL* vertex, ShaderModuleGL* fragment,
                                 const AttributeLocations& locations)
    : _vertex(vertex), _fragment(fragment)
{
    // The modules' addresses form the table key, so they must stay alive as long as the link;
    // otherwise a new module at an old address could match it.
    _vertex->retain();
    _fragment->retain();
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex->getShader());
    glAttachShader(program, fragment->getShader());
    // Attribute locations take effect only at the next link, so they have to be bound before
    // glLinkProgram.
    for (const auto& [name, location] : locations)
        glBindAttribLocation(program, location, name.c_str());
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    _linkLog = InfoLogGL::ofProgram(program);
    glDetachShader(program, vertex->getShader());
    glDetachShader(program, fragment->getShader());
    if (status != GL_TRUE) {
        printLog("Can not link program: %s", _linkLog.c_str());
        glDeleteProgram(program);
        // The program stays 0 and the uniform location -1, which makes setUpright return at once.
        return;
    }
    _program = program;
    _uprightLocation = glGetUniformLocation(program, ShaderModuleGL::kUprightUniform);
}

void LinkedProgramGL::setUpright(bool upright, float nudge)
{
    // The remembered values start as false and 0, the same zeros GL gives uniforms after linking,
    // so a first call with these values needs no upload.
    if ((upright == _upright && nudge == _nudge) || _uprightLocation < 0)
        return;
    _upright = upright;
    _nudge = nudge;
    glUniform2f(_uprightLocation, upright ? 1.0f : 0.0f, nudge);
}

LinkedProgramGL::~LinkedProgramGL()
{
    auto& table = links();
    // A link of its own leaves the pair's shared link in place.
    auto it = table.find(Key(_vertex, _fragment));
    // When the shared link itself is being destroyed, its weak pointer has already expired, so its
    // entry goes.
    if (it != table.end() && it->second.expired())
        table.erase(it);
    // GL ignores program 0, so a failed link needs no check.
    glDeleteProgram(_program);
    _vertex->release();
    _fragment->release();
}

}  // namespace engine::backend
