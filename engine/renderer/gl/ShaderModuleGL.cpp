/*
 * Compiles one shader stage and works out where its uniforms and attributes go. The constructor
 * only stores the source; the first query passes through built(), which compiles the text, links
 * it alone in a temporary program and fills the lookup tables that later queries read. That first
 * query therefore needs a current GL context. Uniforms in the buffer and samplers are numbered
 * separately, both in the order the source names them.
 */
#include "engine/renderer/gl/ShaderModuleGL.h"

#include <GLES3/gl31.h>

#include <algorithm>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/TypeUtils.h"
#include "engine/renderer/gl/InfoLogGL.h"
#include "engine/renderer/gl/UniformLayoutGL.h"

namespace engine::backend {
namespace {

// The source's own main runs first under another name; the wrapper then mirrors the
// position unless the program draws upright (into the window). A #version line has to stay
// first, so the rename goes after it.
std::string flipVertexY(const std::string& source)
{
    std::size_t bodyStart = 0;
    const std::size_t firstCode = source.find_first_not_of(" \t\r\n");
    if (firstCode != std::string::npos && source.compare(firstCode, 8, "#version") == 0) {
        const std::size_t lineEnd = source.find('\n', firstCode);
        bodyStart = lineEnd == std::string::npos ? source.size() : lineEnd + 1;
    }
    std::string wrapped = source.substr(0, bodyStart);
    // A source that ends on its #version line without a newline needs one here, or the #define
    // would become part of that line.
    if (bodyStart == source.size() && !wrapped.empty() && wrapped.back() != '\n')
        wrapped += '\n';
    wrapped += "#define main engineVertexMain\n";
    wrapped.append(source, bodyStart, std::string::npos);
    const std::string upright = ShaderModuleGL::kUprightUniform;
    // With upright.x = 1 the factor is 2 - 1 = 1 and y is kept; with 0 it is -1 and y is mirrored.
    // upright.y is multiplied by w so that the shift is still upright.y after the perspective
    // divide. The leading newline keeps #undef on a line of its own when the source does not end
    // with one.
    wrapped += "\n#undef main\nuniform highp vec2 " + upright +
               ";\nvoid main() { engineVertexMain(); gl_Position.y = gl_Position.y * (2.0 * " +
               upright + ".x - 1.0) + " + upright + ".y * gl_Position.w; }\n";
    return wrapped;
}

bool isSampler(GLenum type)
{
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_3D ||
           type == GL_SAMPLER_2D_ARRAY || type == GL_SAMPLER_2D_SHADOW;
}

bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where the name first stands as a whole word: the driver's order of active variables is
// its own, while the buffer layout has to follow the order the source declares them in.
std::size_t firstWordPosition(const std::string& source, const std::string& name)
{
    // Looking for "u_color" in "u_colorScale, u_color" rejects the first hit, because an S follows
    // it, and goes on to the second. A name that is not found gives npos, which sorts after every
    // real position.
    for (std::size_t at = source.find(name); at != std::string::npos;
         at = source.find(name, at + 1)) {
        const bool startsWord = at == 0 || !isIdentifierChar(source[at - 1]);
        const std::size_t end = at + name.size();
        const bool endsWord = end == source.size() || !isIdentifierChar(source[end]);
        if (startsWord && endsWord)
            return at;
    }
    return std::string::npos;
}

// "name[0]" is how GL reports an array; reflection keys it by its plain name.
struct ActiveUniform {
    std::string name;
    GLenum type = 0;
    GLint arraySize = 0;
    std::size_t declaredAt = 0;
};

std::vector<ActiveUniform> activeUniforms(GLuint program, const std::string& source)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<ActiveUniform> uniforms;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        ActiveUniform uniform;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr,
                           &uniform.arraySize, &uniform.type, name);
        uniform.name = UniformLayoutGL::baseName(name);
        uniform.declaredAt = firstWordPosition(source, uniform.name);
        uniforms.push_back(uniform);
    }
    // If the driver lists b before a but the source names a first, a comes out first and is placed
    // first. Names with equal positions keep the driver's order.
    std::stable_sort(uniforms.begin(), uniforms.end(),
                     [](const ActiveUniform& a, const ActiveUniform& b) {
                         return a.declaredAt < b.declaredAt;
                     });
    return uniforms;
}

}  // namespace

ShaderModuleGL::ShaderModuleGL(ShaderStage stage, const std::string& source)
    : ShaderModule(stage), _source(source)
{
    // -1 means "not in this stage" to callers, and stays the answer when compiling or linking
    // fails.
    _uniformLocations.fill(-1);
    _attributeLocations.fill(-1);
}

ShaderModuleGL::~ShaderModuleGL()
{
    // Without a build no shader was ever created. GL keeps a deleted shader for as long as it is
    // attached to a program, so deleting it here does not break programs that still have it
    // attached.
    if (_built)
        glDeleteShader(_shader);
}

const ShaderModuleGL& ShaderModuleGL::built() const
{
    // Building fills in answers the caller sees as having been there all along.
    if (!_built)
        const_cast<ShaderModuleGL*>(this)->build();
    return *this;
}

void ShaderModuleGL::build()
{
    // Has to be set before the work starts: reflectBuiltins calls getters that go through built(),
    // which would otherwise start the build again.
    _built = true;
    const std::string source = std::move(_source);
    _source.clear();
    // Only the compiled text carries the wrapper; reflection gets the source as it was written,
    // for the order of its names. If compiling fails the tables stay empty and the log tells why.
    compile(_shaderStage == ShaderStage::VERTEX ? flipVertexY(source) : source);
    if (_compiled)
        reflect(source);
}

GLuint ShaderModuleGL::getShader() const
{
    return built()._shader;
}

bool ShaderModuleGL::isCompiled() const
{
    return built()._compiled;
}

const std::string& ShaderModuleGL::getCompileLog() const
{
    return built()._compileLog;
}

int ShaderModuleGL::getMaxLocation() const
{
    return built()._maxLocation;
}

std::size_t ShaderModuleGL::getUniformBufferSize() const
{
    return built()._uniformBufferSize;
}

const std::unordered_map<std::string, UniformInfo>& ShaderModuleGL::getAllUniformInfo() const
{
    return built()._uniformInfos;
}

const std::unordered_map<std::string, AttributeBindInfo>& ShaderModuleGL::getAttributeInfo() const
{
    return built()._attributeInfo;
}

void ShaderModuleGL::compile(const std::string& text)
{
    _shader = glCreateShader(_shaderStage == ShaderStage::VERTEX ? GL_VERTEX_SHADER
                                                                 : GL_FRAGMENT_SHADER);
    const char* sources[] = {text.c_str()};
    glShaderSource(_shader, 1, sources, nullptr);
    glCompileShader(_shader);
    GLint status = GL_FALSE;
    glGetShaderiv(_shader, GL_COMPILE_STATUS, &status);
    _compiled = status == GL_TRUE;
    // Read on success as well, so warnings from the driver are kept.
    _compileLog = InfoLogGL::ofShader(_shader);
    if (!_compiled)
        printLog("Can not compile shader: %s", _compileLog.c_str());
}

// A program of this one stage, linked as separable so that nothing the other stage would
// consume is stripped, tells which uniforms and attributes the stage itself uses.
void ShaderModuleGL::reflect(const std::string& source)
{
    const GLuint program = glCreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program, _shader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // On a failed link the tables keep their initial values. The built-in lookups come last
    // because they read the maps the other two steps fill.
    if (linked == GL_TRUE) {
        if (_shaderStage == ShaderStage::VERTEX)
            reflectAttributes(program);
        reflectUniforms(program, source);
        reflectBuiltins();
    }
    // Only the temporary program goes; the shader itself stays for the real link with the other
    // stage.
    glDetachShader(program, _shader);
    glDeleteProgram(program);
}

void ShaderModuleGL::reflectAttributes(GLuint program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                          name);
        AttributeBindInfo info;
        info.attributeName = name;
        // GL gives -1 for built-in inputs such as gl_VertexID, so if the driver lists one, its
        // entry answers like an absent name.
        info.location = glGetAttribLocation(program, name);
        _attributeInfo[info.attributeName] = info;
    }
}

void ShaderModuleGL::reflectUniforms(GLuint program, const std::string& source)
{
    UniformLayoutGL layout;
    int binding = 0;
    for (const ActiveUniform& uniform : activeUniforms(program, source)) {
        // The wrapper's own uniform gets no place in the buffer, nor is it shown to callers.
        if (uniform.name == kUprightUniform)
            continue;
        if (isSampler(uniform.type)) {
            UniformInfo info;
            info.count = uniform.arraySize;
            info.location = binding;
            info.isArray = uniform.arraySize > 1;
            _uniformInfos[uniform.name] = info;
            // An array takes one binding for each element: an array of three followed by a single
            // sampler gets bindings 0 and 3. Samplers stay out of _activeUniformInfos, because
            // their bindings and the buffer locations are separate numberings that one map would
            // mix up.
            binding += std::max(uniform.arraySize, 1);
            continue;
        }
        const UniformLayoutGL::Shape shape = UniformLayoutGL::shapeOf(uniform.type);
        // A type with no known shape gets no entry, so asking for it by name gives -1.
        if (shape.base == UniformBaseType::NONE)
            continue;
        const UniformInfo info = layout.place(shape, uniform.arraySize);
        _uniformInfos[uniform.name] = info;
        _activeUniformInfos[info.location] = info;
        // Ends up one past the highest starting location, so uniforms starting at 0 and 5 give 6;
        // samplers do not count.
        _maxLocation = std::max(_maxLocation, info.location + 1);
    }
    _uniformBufferSize = layout.getBufferSize();
}

// Resolves the built-in names once, so that lookups by enum are an array read instead of a string
// search. Enumerators without a name keep -1, as do the attributes of a fragment stage, for which
// no attributes are reflected.
void ShaderModuleGL::reflectBuiltins()
{
    for (std::size_t i = 0; i < _uniformLocations.size(); ++i) {
        const char* name = getBuiltinUniformName(static_cast<Uniform>(i));
        if (name)
            _uniformLocations[i] = getUniformLocation(name);
    }
    for (std::size_t i = 0; i < _attributeLocations.size(); ++i) {
        const char* name = getBuiltinAttributeName(static_cast<Attribute>(i));
        if (name)
            _attributeLocations[i] = getAttributeLocation(name);
    }
}

int ShaderModuleGL::getUniformLocation(const std::string& name) const
{
    const auto& infos = built()._uniformInfos;
    auto it = infos.find(name);
    return it == infos.end() ? -1 : it->second.location;
}

int ShaderModuleGL::getUniformLocation(Uniform name) const
{
    const auto index = static_cast<std::size_t>(name);
    // An enumerator outside the table gives -1; a negative one becomes a huge index and fails the
    // same test.
    return index < _uniformLocations.size() ? built()._uniformLocations[index] : -1;
}

int ShaderModuleGL::getAttributeLocation(const std::string& name) const
{
    const auto& infos = built()._attributeInfo;
    auto it = infos.find(name);
    return it == infos.end() ? -1 : it->second.location;
}

int ShaderModuleGL::getAttributeLocation(Attribute name) const
{
    const auto index = static_cast<std::size_t>(name);
    return index < _attributeLocations.size() ? built()._attributeLocations[index] : -1;
}

// The location must be the one a buffer uniform starts at. Anything else, a sampler's binding
// included, is not looked up as such and may give a default UniformInfo.
UniformInfo ShaderModuleGL::getActiveUniform(int location) const
{
    const auto& infos = built()._activeUniformInfos;
    auto it = infos.find(location);
    return it == infos.end() ? UniformInfo{} : it->second;
}

}  // namespace engine::backend
