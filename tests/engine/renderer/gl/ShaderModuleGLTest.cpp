/*
 * Checks what a single compiled shader stage reports about itself: the byte layout of its
 * uniforms, the numbering of its samplers, its attribute locations and its compile log. The tests
 * build a module straight from source and query it by name, by location or by built-in enumerator,
 * with no drawing involved. Uniform locations are byte offsets into a buffer, while samplers are
 * numbered in a space of their own, so the same number can occur in both. The last test goes
 * through a whole program to see how a broken stage affects its owner.
 */
#include "engine/renderer/gl/ShaderModuleGL.h"

#include <gtest/gtest.h>

#include "tests/engine/renderer/gl/GLTestFixture.h"
#include "tests/engine/renderer/gl/LogCapture.h"

namespace engine::test {
namespace {

using backend::Attribute;
using backend::ShaderModuleGL;
using backend::ShaderStage;
using backend::Uniform;
using backend::UniformBaseType;
using backend::UniformInfo;

class ShaderModuleGLTest : public GLTestFixture {
protected:
    ShaderModuleGL* compile(ShaderStage stage, const char* source)
    {
        return keep(new ShaderModuleGL(stage, source));
    }
};

// The matrix fills bytes 0 to 63 and the vector bytes 64 to 79, which gives the 80 bytes of the
// buffer.
TEST_F(ShaderModuleGLTest, MatrixThenVectorTakeEightyBytes)
{
    const ShaderModuleGL* module = compile(ShaderStage::VERTEX, R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform vec4 u_color;
void main() { gl_Position = u_MVPMatrix * a_position + u_color; }
)");
    ASSERT_TRUE(module->isCompiled());
    const UniformInfo matrix = module->getAllUniformInfo().at("u_MVPMatrix");
    const UniformInfo vector = module->getAllUniformInfo().at("u_color");
    EXPECT_EQ(matrix.location, 0);
    EXPECT_EQ(matrix.size, 64u);
    EXPECT_TRUE(matrix.isMatrix);
    EXPECT_EQ(vector.location, 64);
    EXPECT_EQ(vector.size, 16u);
    EXPECT_EQ(module->getUniformBufferSize(), 80u);
    // The maximum is one past the highest uniform location, 64 + 1, and is neither a byte size nor
    // a number of uniforms.
    EXPECT_EQ(module->getMaxLocation(), 65);
    EXPECT_EQ(module->getUniformLocation(Uniform::MVP_MATRIX), 0);
    EXPECT_EQ(module->getActiveUniform(64).size, 16u);
    // Byte 12 lies inside the matrix, but no uniform starts there. The lookup matches starting
    // offsets only and answers with location -1 and size 0.
    const UniformInfo absent = module->getActiveUniform(12);
    EXPECT_EQ(absent.location, -1);
    EXPECT_EQ(absent.size, 0u);
}

// Every uniform starts at its alignment, in the order the source declares them; vectors and
// matrix columns of three are padded to four, bools take a byte.
TEST_F(ShaderModuleGLTest, LaysOutEveryUniformTypeInDeclarationOrder)
{
    // The sum in main reads every uniform, because a GL compiler may drop one that nothing uses.
    // It also touches the last element of u_c and u_j, since a driver may report an array as no
    // longer than its highest used index.
    const ShaderModuleGL* module = compile(ShaderStage::VERTEX, R"(
uniform float u_a;
uniform vec3 u_b;
uniform float u_c[4];
uniform mat3 u_d;
uniform vec2 u_e;
uniform bool u_f;
uniform bvec3 u_g;
uniform int u_h;
uniform mat2 u_i;
uniform vec3 u_j[2];
uniform ivec3 u_k;
void main()
{
    float s = u_a + u_b.x + u_c[0] + u_c[3] + u_d[2].z + u_e.y + float(u_f) + float(u_g.z)
              + float(u_h) + u_i[1].y + u_j[1].z + float(u_k.z);
    gl_Position = vec4(s);
}
)");
    ASSERT_TRUE(module->isCompiled());
    struct Case {
        const char* name;
        int location;
        uint32_t size;
        int count;
        UniformBaseType type;
        bool isMatrix;
        bool needConvert;
    };
    // Offsets follow from the end of the previous uniform, rounded up. u_a ends at 4, so u_b moves
    // to 16; u_f ends at 105, so u_g moves to 108; u_h ends at 116, so u_i moves to 120 and ends
    // at 136, which puts u_j at 144. The float array u_c stays tight, with 4 elements in 16 bytes.
    // The three-component types are the ones that need converting.
    const Case cases[] = {
        {"u_a", 0, 4, 1, UniformBaseType::FLOAT, false, false},
        {"u_b", 16, 16, 1, UniformBaseType::FLOAT, false, true},
        {"u_c", 32, 16, 4, UniformBaseType::FLOAT, false, false},
        {"u_d", 48, 48, 1, UniformBaseType::FLOAT, true, true},
        {"u_e", 96, 8, 1, UniformBaseType::FLOAT, false, false},
        {"u_f", 104, 1, 1, UniformBaseType::BOOL, false, false},
        {"u_g", 108, 4, 1, UniformBaseType::BOOL, false, true},
        {"u_h", 112, 4, 1, UniformBaseType::INT, false, false},
        {"u_i", 120, 16, 1, UniformBaseType::FLOAT, true, false},
        {"u_j", 144, 32, 2, UniformBaseType::FLOAT, false, true},
        {"u_k", 176, 16, 1, UniformBaseType::INT, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Using at() makes a uniform missing from the reflection throw, instead of being compared
        // as a default entry.
        const UniformInfo info = module->getAllUniformInfo().at(c.name);
        EXPECT_EQ(info.location, c.location);
        EXPECT_EQ(info.bufferOffset, static_cast<uint32_t>(c.location));
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.count, c.count);
        EXPECT_EQ(info.type, static_cast<uint32_t>(c.type));
        EXPECT_EQ(info.isMatrix, c.isMatrix);
        EXPECT_EQ(info.needConvert, c.needConvert);
        EXPECT_EQ(module->getActiveUniform(c.location).size, c.size);
    }
    // The last uniform, u_k, starts at 176 and takes 16 bytes, so the buffer ends at 192 and the
    // maximum location is 176 + 1.
    EXPECT_EQ(module->getUniformBufferSize(), 192u);
    EXPECT_EQ(module->getMaxLocation(), 177);
}

// Samplers take no buffer bytes: they are numbered from 0 in the stage, an array taking one
// binding per element.
TEST_F(ShaderModuleGLTest, NumbersSamplersFromZeroPerStage)
{
    // The vector is declared between the samplers to show that it does not disturb their
    // numbering: u_texture takes 0, u_layers 1 and 2, and u_texture1 takes 3.
    const ShaderModuleGL* module = compile(ShaderStage::FRAGMENT, R"(
precision mediump float;
uniform sampler2D u_texture;
uniform sampler2D u_layers[2];
uniform vec4 u_textColor;
uniform sampler2D u_texture1;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) + texture2D(u_layers[0], v_texCoord) +
                   texture2D(u_layers[1], v_texCoord) + texture2D(u_texture1, v_texCoord) +
                   u_textColor;
}
)");
    ASSERT_TRUE(module->isCompiled());
    const auto& infos = module->getAllUniformInfo();
    EXPECT_EQ(infos.at("u_texture").location, 0);
    EXPECT_EQ(infos.at("u_layers").location, 1);
    EXPECT_EQ(infos.at("u_layers").count, 2);
    EXPECT_EQ(infos.at("u_texture1").location, 3);
    EXPECT_EQ(infos.at("u_textColor").location, 0);
    EXPECT_EQ(module->getUniformBufferSize(), 16u);
    // Only u_textColor at offset 0 counts here, giving 0 + 1. If samplers were included,
    // u_texture1 would raise the result to 4.
    EXPECT_EQ(module->getMaxLocation(), 1);
    EXPECT_EQ(module->getUniformLocation(Uniform::TEXTURE), 0);
    EXPECT_EQ(module->getUniformLocation(Uniform::TEXTURE1), 3);
    EXPECT_EQ(module->getUniformLocation(Uniform::TEXT_COLOR), 0);
    EXPECT_EQ(module->getUniformLocation(Uniform::EFFECT_COLOR), -1);
    // Binding 1 belongs to u_layers, but this lookup covers buffer uniforms only and so finds
    // nothing.
    EXPECT_EQ(module->getActiveUniform(1).location, -1);
}

TEST_F(ShaderModuleGLTest, ReflectsTheVertexStagesAttributes)
{
    const ShaderModuleGL* module = compile(ShaderStage::VERTEX, R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_fragmentColor;
void main() { gl_Position = a_position + vec4(a_texCoord, 0.0, 0.0); v_fragmentColor = a_color; }
)");
    ASSERT_TRUE(module->isCompiled());
    const auto& attributes = module->getAttributeInfo();
    ASSERT_EQ(attributes.size(), 3u);
    std::vector<int> locations;
    for (const auto& [name, info] : attributes) {
        EXPECT_EQ(info.attributeName, name);
        EXPECT_EQ(module->getAttributeLocation(name), info.location);
        locations.push_back(info.location);
    }
    // The driver chooses which attribute gets which location, so the test sorts them and checks
    // only that the three attributes occupy 0, 1 and 2.
    std::sort(locations.begin(), locations.end());
    EXPECT_EQ(locations, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(module->getAttributeLocation(Attribute::POSITION),
              module->getAttributeLocation("a_position"));
    EXPECT_EQ(module->getAttributeLocation(Attribute::TEXCOORD),
              module->getAttributeLocation("a_texCoord"));
    // An enumerator or a name without a matching attribute in the source answers -1, which callers
    // must check before using it as an index.
    EXPECT_EQ(module->getAttributeLocation(Attribute::RESERVED_ATTRIBUTE_3), -1);
    EXPECT_EQ(module->getAttributeLocation("a_normal"), -1);
}

// The stage is still made: it answers no locations and the pair it is in does not link.
TEST_F(ShaderModuleGLTest, AFailedCompileIsLoggedWithTheDriversLog)
{
    // The capture has to exist before the program is made, because compiling, and with it the
    // logging, happens inside newProgram.
    LogCapture log;
    const char* broken = "void main() { gl_Position = undeclared; }";
    auto* program = keep(device->newProgram(broken, kColorFragmentShader));
    ASSERT_NE(program, nullptr);
    const auto* gl = static_cast<backend::ProgramGL*>(program);
    const ShaderModuleGL* module = gl->getVertexShaderModule();
    EXPECT_FALSE(module->isCompiled());
    EXPECT_NE(module->getCompileLog().find("undeclared"), std::string::npos);
    ASSERT_FALSE(log.getLines().empty());
    // Calling rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.getLines().front().rfind("Can not compile shader: ", 0), 0u);
    EXPECT_NE(log.getText().find(module->getCompileLog()), std::string::npos);
    EXPECT_EQ(program->getUniformLocation("u_MVPMatrix").location[0], -1);
    // A broken stage reports -1, unlike a good one, whose maximum is one past its highest
    // location.
    EXPECT_EQ(program->getMaxVertexLocation(), -1);
    EXPECT_EQ(gl->getLinkedProgram(), 0u);
}

}  // namespace
}  // namespace engine::test
