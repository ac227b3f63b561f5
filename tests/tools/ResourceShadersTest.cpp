#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/renderer/shaders/BuiltinShaders.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

std::string builtShader(const char* name)
{
    std::ifstream in(std::string(TILVAN_RESOURCES_DIR) + "/shaders/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ResourceShadersTest : public GLTestFixture {};

// The effect sprites pair these fragment stages with the built-in textured-sprite vertex
// stage and set their uniforms by name; a uniform the program lacks would be dropped silently.
TEST_F(ResourceShadersTest, LinkWithTheSpriteVertexStageAndOfferTheirUniforms)
{
    struct Case {
        const char* file;
        std::vector<const char*> uniforms;
    };
    const Case cases[] = {
        {"example_Blur.fsh", {"u_texture", "resolution", "blurRadius", "sampleNum"}},
        {"clip.fsh", {"u_texture", "clipPct", "texCoordRange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string fragment = builtShader(c.file);
        ASSERT_FALSE(fragment.empty());
        auto* program = static_cast<backend::ProgramGL*>(keep(device->newProgram(positionTextureColorVert, fragment)));
        ASSERT_NE(program->getLinkedProgram(), 0u) << program->getLinkLog();
        for (const char* uniform : c.uniforms)
            EXPECT_GE(program->getUniformLocation(uniform).location[1], 0) << uniform;
    }
}

} // namespace
} // namespace engine::test
