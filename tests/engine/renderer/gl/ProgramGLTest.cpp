/*
 * Checks what a GL program reports about its uniforms and attributes, how equal shader sources
 * share compiled stages and linked programs, and that the reported locations really work in a
 * draw. Programs are made by the fixture's device and kept until the test ends. The uniform
 * locations tested here are byte offsets into one buffer per stage, so the same uniform can have a
 * different location in each stage.
 */
#include "engine/renderer/gl/ProgramGL.h"

#include <gtest/gtest.h>

#include "engine/renderer/ShaderCache.h"
#include "engine/renderer/gl/ShaderModuleGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using backend::Program;
using backend::ProgramGL;
using backend::ProgramType;
using backend::ShaderCache;
using backend::ShaderModule;
using backend::ShaderStage;
using backend::UniformLocation;

// u_shared spells out highp because both stages declare it. The fragment stage defaults to
// mediump, and GLSL ES refuses to link a uniform whose precision differs between the stages.
constexpr const char* kVertex = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform highp vec4 u_shared;
void main() { gl_Position = u_MVPMatrix * a_position + u_shared; }
)";

constexpr const char* kFragment = R"(
precision mediump float;
uniform vec4 u_fragmentOnly;
uniform highp vec4 u_shared;
void main() { gl_FragColor = u_fragmentOnly * u_shared; }
)";

class ProgramGLTest : public GLTestFixture {
protected:
    ProgramGL* make(const char* vertex, const char* fragment)
    {
        // The cast is unchecked and relies on the fixture having installed the GL device.
        return static_cast<ProgramGL*>(keep(device->newProgram(vertex, fragment)));
    }
};

TEST_F(ProgramGLTest, AnswersEachUniformWithTheStagesThatHaveIt)
{
    const ProgramGL* program = make(kVertex, kFragment);
    ASSERT_NE(program->getLinkedProgram(), 0u) << program->getLinkLog();
    struct Case {
        const char* name;
        int vertex;
        int fragment;
        ShaderStage stage;
    };
    // Offsets follow from the sizes before them. In the vertex stage the matrix takes bytes 0 to
    // 63, so u_shared starts at 64; in the fragment stage one vec4 comes first, so it starts at
    // 16. A stage without the name answers -1, and a name found in neither reports FRAGMENT.
    const Case cases[] = {
        {"u_MVPMatrix", 0, -1, ShaderStage::VERTEX},
        {"u_fragmentOnly", -1, 0, ShaderStage::FRAGMENT},
        {"u_shared", 64, 16, ShaderStage::VERTEX_AND_FRAGMENT},
        {"u_absent", -1, -1, ShaderStage::FRAGMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UniformLocation location = program->getUniformLocation(c.name);
        EXPECT_EQ(location.location[0], c.vertex);
        EXPECT_EQ(location.location[1], c.fragment);
        EXPECT_EQ(location.shaderStage, c.stage);
    }
    // 64 + 16 = 80 bytes for the vertex stage and 16 + 16 = 32 for the fragment stage. The
    // combined stage has no buffer of its own and gives 0.
    EXPECT_EQ(program->getUniformBufferSize(ShaderStage::VERTEX), 80u);
    EXPECT_EQ(program->getUniformBufferSize(ShaderStage::FRAGMENT), 32u);
    EXPECT_EQ(program->getUniformBufferSize(ShaderStage::VERTEX_AND_FRAGMENT), 0u);
    // One past the highest uniform offset: 64 + 1 and 16 + 1.
    EXPECT_EQ(program->getMaxVertexLocation(), 65);
    EXPECT_EQ(program->getMaxFragmentLocation(), 17);
    EXPECT_EQ(program->getUniformInfo(ShaderStage::VERTEX, 64).size, 16u);
    // Byte 12 lies inside the matrix, but no uniform starts there, so the answer is an info with
    // location -1.
    EXPECT_EQ(program->getUniformInfo(ShaderStage::VERTEX, 12).location, -1);
    EXPECT_EQ(program->getAllActiveUniformInfo(ShaderStage::FRAGMENT).size(), 2u);
    // The built-in name must lead to the same uniform as the text "u_MVPMatrix", at offset 0.
    EXPECT_EQ(program->getUniformLocation(backend::Uniform::MVP_MATRIX).location[0], 0);
    EXPECT_EQ(program->getActiveAttributes().size(), 1u);
    EXPECT_EQ(program->getAttributeLocation("a_position"),
              program->getActiveAttributes().at("a_position").location);
    EXPECT_EQ(program->getProgramType(), ProgramType::CUSTOM);
}

// Equal texts compile once and equal pairs link once, while each program keeps its own
// identity (and type).
TEST_F(ProgramGLTest, SharesStagesAndLinksBetweenEqualSources)
{
    ProgramGL* first = make(kVertex, kFragment);
    ProgramGL* second = make(kVertex, kFragment);
    // Shares only the vertex text with the other two, so the vertex module must be the same object
    // while the fragment module and the linked program differ.
    ProgramGL* other = make(kVertex, kColorFragmentShader);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getVertexShaderModule(), second->getVertexShaderModule());
    EXPECT_EQ(first->getFragmentShaderModule(), second->getFragmentShaderModule());
    EXPECT_EQ(first->getLinkedProgram(), second->getLinkedProgram());
    EXPECT_EQ(first->getVertexShaderModule(), other->getVertexShaderModule());
    EXPECT_EQ(first->getVertexShaderModule()->getHashValue(),
              other->getVertexShaderModule()->getHashValue());
    EXPECT_NE(first->getVertexShaderModule()->getHashValue(), 0u);
    EXPECT_NE(first->getFragmentShaderModule(), other->getFragmentShaderModule());
    EXPECT_NE(first->getLinkedProgram(), other->getLinkedProgram());
    // The type belongs to the program object, not to the shared link: changing it on one must not
    // show on the other.
    second->setProgramType(ProgramType::POSITION_COLOR);
    EXPECT_EQ(first->getProgramType(), ProgramType::CUSTOM);
}

// A text that is a valid vertex and fragment stage alike must not hand one stage's module to
// the other.
TEST_F(ProgramGLTest, TheShaderCacheKeepsStagesApart)
{
    const char* either = "void main() {}";
    ShaderModule* vertex = ShaderCache::newVertexShaderModule(either);
    ShaderModule* fragment = ShaderCache::newFragmentShaderModule(either);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    EXPECT_NE(vertex, fragment);
    EXPECT_EQ(vertex->getShaderStage(), ShaderStage::VERTEX);
    EXPECT_EQ(fragment->getShaderStage(), ShaderStage::FRAGMENT);
    // The same text for the same stage must return the first module again, even after a fragment
    // module was made from that text.
    EXPECT_EQ(ShaderCache::newVertexShaderModule(either), vertex);
}

// The linked program carries the reflected attribute locations, so a layout built from the
// program's answers draws.
TEST_F(ProgramGLTest, DrawsWithItsOwnReflection)
{
    device->resizeDrawable(4, 4);
    // a_color is declared before a_position, the reverse of the fixture's shader, so the fixed
    // locations 0 and 1 of colorProgramState cannot be taken for granted. The layout below asks
    // the program instead.
    ProgramGL* program = make(R"(
attribute vec4 a_color;
attribute vec2 a_position;
uniform vec4 u_tint;
varying vec4 v_fragmentColor;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_fragmentColor = a_color * u_tint; }
)",
                              kColorFragmentShader);
    auto* state = keep(new backend::ProgramState(program));
    auto& layout = *state->getVertexLayout();
    // The offsets 0 and 8 come from ColorVertex, while only the locations come from the program.
    layout.setAttribute("a_position", program->getAttributeLocation("a_position"),
                        backend::VertexFormat::FLOAT2, 0, false);
    layout.setAttribute("a_color", program->getAttributeLocation("a_color"),
                        backend::VertexFormat::FLOAT4, 8, false);
    layout.setStride(sizeof(ColorVertex));
    const float tint[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // The value must be in the state before the draw that uses it.
    state->setUniform(program->getUniformLocation("u_tint"), tint, sizeof tint);
    commandBuffer->beginFrame();
    const backend::RenderPassDescriptor pass = clearPass(0, 0, 0, 0);
    commandBuffer->beginRenderPass(pass);
    draw(pass, state, colorQuad(-1, -1, 1, 1, {1.0f, 1.0f, 0.0f, 1.0f}));
    const Image image = readDrawable();
    commandBuffer->endRenderPass();
    commandBuffer->endFrame();
    // Vertex colour (1, 1, 0) times tint (1, 0, 1) leaves (1, 0, 0), so each of the 4 * 4 pixels
    // is pure red. Without the tint they would be yellow, and a missed draw would leave the
    // transparent black of the clear.
    EXPECT_EQ(image.count({255, 0, 0, 255}), 16);
}

}  // namespace
}  // namespace engine::test
