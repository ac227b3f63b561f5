/*
 * Reads the driver's strings, extension names and limits once, in init, and answers feature
 * questions from those copies. init needs a current context and returns false without one. The
 * extension names are joined into one string with single spaces, the form that hasExtension relies
 * on when it looks for whole names.
 */
#include "engine/renderer/gl/DeviceInfoGL.h"

#include <GLES3/gl3.h>

namespace engine::backend {
namespace {

std::string glText(GLenum name)
{
    // glGetString returns null without a context, and a std::string must not be built from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

int glLimit(GLenum name)
{
    // The zero remains as the answer if GL rejects the query.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

bool DeviceInfoGL::init()
{
    _vendor = glText(GL_VENDOR);
    _renderer = glText(GL_RENDERER);
    _version = glText(GL_VERSION);
    if (_version.empty())
        return false;  // no current context
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    _extensions.clear();
    for (GLint i = 0; i < count; ++i) {
        const auto* name =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!name)
            continue;
        // The space goes only between names, so the first name starts at 0 and the last ends at
        // the string's end.
        if (!_extensions.empty())
            _extensions += ' ';
        _extensions += name;
    }
    _maxAttributes = glLimit(GL_MAX_VERTEX_ATTRIBS);
    _maxTextureSize = glLimit(GL_MAX_TEXTURE_SIZE);
    _maxTextureUnits = glLimit(GL_MAX_TEXTURE_IMAGE_UNITS);
    _maxSamplesAllowed = glLimit(GL_MAX_SAMPLES);
    return true;
}

bool DeviceInfoGL::hasExtension(const char* name) const
{
    const std::string wanted(name);
    std::size_t at = 0;
    while ((at = _extensions.find(wanted, at)) != std::string::npos) {
        const std::size_t end = at + wanted.size();
        // A hit counts only as a whole name. Searching for GL_OES_texture_float finds the start of
        // GL_OES_texture_float_linear, but the next character is an underscore, so the search goes
        // on.
        if ((at == 0 || _extensions[at - 1] == ' ') &&
            (end == _extensions.size() || _extensions[end] == ' '))
            return true;
        at = end;
    }
    return false;
}

bool DeviceInfoGL::checkForFeatureSupported(FeatureType feature) const
{
    switch (feature) {
    // Part of every GL ES 3 context: ETC1 through ETC2, BGRA through a swizzle.
    case FeatureType::ETC1:
    case FeatureType::BGRA8888:
    case FeatureType::DISCARD_FRAMEBUFFER:
    case FeatureType::PACKED_DEPTH_STENCIL:
    case FeatureType::VAO:
    case FeatureType::MAP_BUFFER:
    case FeatureType::DEPTH24:
        return true;
    case FeatureType::ASTC:
        return hasExtension("GL_KHR_texture_compression_astc_ldr");
    default:
        return false;
    }
}

}  // namespace engine::backend
