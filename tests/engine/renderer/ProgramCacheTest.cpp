/*
 * Checks the cache of built-in shader programs on the GL backend, from asking for a program by its
 * id to compiling, linking and teardown. The cache makes the program objects up front but leaves
 * their stages unbuilt until they are needed, and programs with the same stage text share one
 * shader module. Callers get a plain pointer the cache owns, so whoever wants to keep a program
 * past the cache must retain it.
 */
#include "engine/renderer/ProgramCache.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"
#include "engine/renderer/shaders/BuiltinShaders.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"
#include "tests/engine/renderer/gl/LogCapture.h"

namespace engine::test {
namespace {

using backend::Program;
using backend::ProgramCache;
using backend::ProgramGL;
using backend::ProgramType;
using backend::ShaderModuleGL;

// The built-in ids are those below CUSTOM, so the loops take in a program added before it without
// a change here.
constexpr uint32_t kBuiltinCount = static_cast<uint32_t>(ProgramType::CUSTOM);

class ProgramCacheTest : public GLTestFixture {
protected:
    // The cache is one for the whole process: destroying it after each test makes the next start
    // with nothing built, which the test of lazy building counts on.
    void TearDown() override
    {
        ProgramCache::destroyInstance();
        GLTestFixture::TearDown();
    }

    // The cast is unchecked and holds only while the built-in programs come from the GL backend. A
    // null program stays null.
    static ProgramGL* builtin(uint32_t id)
    {
        return static_cast<ProgramGL*>(Program::getBuiltinProgram(static_cast<ProgramType>(id)));
    }
};

TEST_F(ProgramCacheTest, EveryBuiltinProgramCompilesAndLinksCleanly)
{
    // Collects what is logged during the loop; the check after it catches a message that no single
    // program's log shows.
    LogCapture log;
    for (uint32_t id = 0; id < kBuiltinCount; ++id) {
        SCOPED_TRACE(id);
        ProgramGL* program = builtin(id);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->getProgramType(), static_cast<ProgramType>(id));
        EXPECT_TRUE(program->getVertexShaderModule()->isCompiled());
        EXPECT_TRUE(program->getFragmentShaderModule()->isCompiled());
        EXPECT_EQ(program->getVertexShaderModule()->getCompileLog(), "");
        EXPECT_EQ(program->getFragmentShaderModule()->getCompileLog(), "");
        EXPECT_NE(program->getLinkedProgram(), 0u);
        EXPECT_EQ(program->getLinkLog(), "");
        // Nodes bind their texture at the first unit.
        const auto texture = program->getUniformLocation(backend::Uniform::TEXTURE);
        // A program without a texture uniform reports -1 here, so only those that have one are
        // held to unit 0.
        if (texture.location[1] != -1) {
            EXPECT_EQ(texture.location[1], 0);
        }
        EXPECT_EQ(texture.location[0], -1);
    }
    EXPECT_EQ(log.getText(), "");
}

// The driver keeps the code of every stage it compiles and every program it links, and most of
// the built-in set is never drawn with: only what a draw asks for is built.
TEST_F(ProgramCacheTest, StagesCompileAndProgramsLinkOnlyWhenADrawAsks)
{
    ProgramCache::getInstance();
    for (uint32_t id = 0; id < kBuiltinCount; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(builtin(id)->getVertexShaderModule()->isBuilt());
        EXPECT_FALSE(builtin(id)->getFragmentShaderModule()->isBuilt());
        EXPECT_FALSE(builtin(id)->isLinked());
    }
    ProgramGL* drawn = builtin(static_cast<uint32_t>(ProgramType::POSITION_TEXTURE_COLOR));
    // Making a program state stands in for the draw: it is enough to get both stages built. Asking
    // for the linked program then has to give a real GL name, which is never 0.
    auto* state = new backend::ProgramState(drawn);
    EXPECT_TRUE(drawn->getVertexShaderModule()->isBuilt());
    EXPECT_TRUE(drawn->getFragmentShaderModule()->isBuilt());
    EXPECT_NE(drawn->getLinkedProgram(), 0u);
    state->release();
    ProgramGL* untouched = builtin(static_cast<uint32_t>(ProgramType::SKINNED_LIT_TEXTURE));
    EXPECT_FALSE(untouched->getVertexShaderModule()->isBuilt());
    EXPECT_FALSE(untouched->isLinked());
}

TEST_F(ProgramCacheTest, HandsOutOneSharedProgramPerId)
{
    Program* first = Program::getBuiltinProgram(ProgramType::LABEL_EFFECTS);
    EXPECT_EQ(Program::getBuiltinProgram(ProgramType::LABEL_EFFECTS), first);
    // Two requests leave the count at 1, the cache's own reference: being handed a program gives
    // the caller no share in it.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // CUSTOM and the numbers past the built-in set give null, not a program or a read out of
    // range.
    EXPECT_EQ(Program::getBuiltinProgram(ProgramType::CUSTOM), nullptr);
    EXPECT_EQ(Program::getBuiltinProgram(static_cast<ProgramType>(31)), nullptr);
    EXPECT_EQ(ProgramCache::getInstance()->getBuiltinProgram(static_cast<ProgramType>(99)),
              nullptr);
    Program* custom = keep(device->newProgram(positionTextureColorVert, textureColorFrag));
    EXPECT_EQ(custom->getProgramType(), ProgramType::CUSTOM);
    EXPECT_NE(custom, Program::getBuiltinProgram(ProgramType::POSITION_TEXTURE_COLOR));
}

TEST_F(ProgramCacheTest, ProgramsWithEqualStageTextsShareTheModule)
{
    struct Group {
        const char* what;
        bool vertex;
        std::vector<uint32_t> ids;
    };
    // The ids are the numeric values of ProgramType, so reordering that enum means going over
    // these lists too.
    const Group groups[] = {
        {"positionTextureColorVert", true, {6, 7, 8, 9, 10, 11, 13, 14, 15}},
        {"vertexColorFrag", false, {1, 2, 3, 18}},
        {"positionVert", true, {3, 12}},
        {"lit vertex without normal maps", true, {22, 23}},
        {"lit texture fragment with normal maps", false, {26, 27}},
    };
    for (const Group& group : groups) {
        SCOPED_TRACE(group.what);
        // A set keeps equal pointers once, so a size of 1 means that every program in the group
        // has the very same module.
        std::set<const ShaderModuleGL*> modules;
        for (uint32_t id : group.ids) {
            ProgramGL* program = builtin(id);
            modules.insert(group.vertex ? program->getVertexShaderModule()
                                        : program->getFragmentShaderModule());
        }
        EXPECT_EQ(modules.size(), 1u);
    }
    // The other way round: programs whose fragment texts differ must not end up with one module.
    EXPECT_NE(builtin(22)->getFragmentShaderModule(), builtin(26)->getFragmentShaderModule());
    EXPECT_NE(builtin(4)->getFragmentShaderModule(), builtin(2)->getFragmentShaderModule());
}

TEST_F(ProgramCacheTest, LitProgramsCarryTheLightAndNormalMapDefines)
{
    // Compared to the letter, spaces and blank lines included, since this text is put in front of
    // the shader source as it is.
    const std::string lights =
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n"
        "\n#define MAX_SPOT_LIGHT_NUM 1 \n";
    EXPECT_EQ(ProgramCache::getShaderMacrosForLight(), lights);
    const std::string normalMap = "\n#define USE_NORMAL_MAPPING 1 \n";
    EXPECT_EQ(builtin(22)->getVertexShader(), lights + litMeshVert);
    EXPECT_EQ(builtin(23)->getFragmentShader(), lights + litMeshColorFrag);
    // The order is lights, normal map, then the shader's body, as a define must come before the
    // code that tests it.
    EXPECT_EQ(builtin(26)->getVertexShader(), lights + normalMap + litMeshVert);
    EXPECT_EQ(builtin(27)->getFragmentShader(), lights + normalMap + litMeshTextureFrag);
    // A program that isn't lit gets its source with no defines in front.
    EXPECT_EQ(builtin(20)->getVertexShader(), skinnedTextureVert);
    // Only the normal-mapped variant has the tangent as an active attribute; GL answers -1 for a
    // name the linked program doesn't use.
    EXPECT_EQ(builtin(26)->getAttributeLocation("a_tangent") >= 0, true);
    EXPECT_EQ(builtin(22)->getAttributeLocation("a_tangent"), -1);
}

// A program still held elsewhere outlives the cache; the next request builds a fresh set.
TEST_F(ProgramCacheTest, DestroyingTheCacheReleasesItsPrograms)
{
    Program* held = Program::getBuiltinProgram(ProgramType::POSITION_COLOR);
    // This reference makes the count 2, and destroying the cache takes it back to 1.
    held->retain();
    ProgramCache::destroyInstance();
    EXPECT_EQ(held->getReferenceCount(), 1u);
    Program* fresh = Program::getBuiltinProgram(ProgramType::POSITION_COLOR);
    // The held program is still alive, so its address can't be used again and different pointers
    // prove a new object.
    EXPECT_NE(fresh, held);
    EXPECT_EQ(fresh->getProgramType(), ProgramType::POSITION_COLOR);
    EXPECT_EQ(held->getProgramType(), ProgramType::POSITION_COLOR);
    // The last reference: the program must not be touched after this.
    held->release();
}

}  // namespace
}  // namespace engine::test
