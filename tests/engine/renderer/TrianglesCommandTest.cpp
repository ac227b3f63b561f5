/*
 * Checks how a TrianglesCommand derives its counts, its material ID and its batching flag from the
 * geometry, texture, blend function and program it is given. The fixture's init() puts a program
 * state into the command's pipeline descriptor first and then initialises the command, so the
 * program type is known when the material is worked out. Tests that need other geometry change the
 * fixture's shared triangles before that call, because init() passes them on as they are at that
 * moment.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/ProgramState.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine {
namespace {

using backend::BlendFactor;
using backend::ProgramType;

// Commands drawn with a program of a chosen type and a texture that is never touched.
class TrianglesCommandTest : public ::testing::Test {
protected:
    // Drops the fixture's own reference to each state and program. Commands are locals of the test
    // bodies, so they are already destroyed when this runs.
    void TearDown() override
    {
        for (auto* state : states)
            state->release();
        for (auto* program : programs)
            program->release();
    }

    // The returned state belongs to the fixture and must not be released by the caller. A state
    // holds its own reference to its program, so the program's creation reference has to be
    // remembered and dropped separately.
    backend::ProgramState* stateOf(ProgramType type)
    {
        auto* program = new backend::test::FakeProgram(0, 0);
        program->setProgramType(type);
        programs.push_back(program);
        states.push_back(new backend::ProgramState(program));
        return states.back();
    }

    void init(TrianglesCommand& command, ProgramType type, backend::TextureBackend* texture,
              const BlendFunc& blend)
    {
        command.getPipelineDescriptor().programState = stateOf(type);
        command.init(0.0f, texture, blend, triangles, Mat4::IDENTITY, 0);
    }

    // No object exists at the address, so the pointer may be compared or hashed but not
    // dereferenced.
    static backend::TextureBackend* fakeTexture(uintptr_t address)
    {
        return reinterpret_cast<backend::TextureBackend*>(address);
    }

    V3F_C4B_T2F verts[4] = {};
    // One index more than two triangles need, so a test can ask for an incomplete third triangle
    // and still stay inside the array.
    unsigned short indices[7] = {0, 1, 2, 3, 2, 1, 0};
    TrianglesCommand::Triangles triangles{verts, indices, 4, 6};
    std::vector<backend::test::FakeProgram*> programs;
    std::vector<backend::ProgramState*> states;
};

TEST_F(TrianglesCommandTest, IndexCountsAreCutToWholeTriangles)
{
    TrianglesCommand command;
    triangles.indexCount = 7;
    init(command, ProgramType::POSITION_TEXTURE_COLOR, nullptr, BlendFunc::ALPHA_PREMULTIPLIED);
    // 7 indices hold 2 whole triangles, which leaves 6; the odd index is dropped and the vertices
    // are untouched.
    EXPECT_EQ(command.getIndexCount(), 6);
    EXPECT_EQ(command.getVertexCount(), 4);
    EXPECT_EQ(command.getType(), RenderCommand::Type::TRIANGLES_COMMAND);
}

TEST_F(TrianglesCommandTest, MaterialIdsFollowTextureProgramAndBlend)
{
    const BlendFunc premultiplied = BlendFunc::ALPHA_PREMULTIPLIED;
    // Each row after the first differs from the reference command in one input, so a failure names
    // the input that was ignored or mixed in wrongly.
    const struct {
        const char* name;
        ProgramType type;
        uintptr_t texture;
        BlendFunc blend;
        bool same;
    } cases[] = {
        {"identical", ProgramType::POSITION_TEXTURE_COLOR, 0x1000, premultiplied, true},
        {"blend destination", ProgramType::POSITION_TEXTURE_COLOR, 0x1000,
         {BlendFactor::ONE, BlendFactor::ONE}, false},
        {"blend source", ProgramType::POSITION_TEXTURE_COLOR, 0x1000,
         BlendFunc::ALPHA_NON_PREMULTIPLIED, false},
        {"texture", ProgramType::POSITION_TEXTURE_COLOR, 0x2000, premultiplied, false},
        {"program", ProgramType::LABEL_PLAIN, 0x1000, premultiplied, false},
    };
    TrianglesCommand reference;
    init(reference, ProgramType::POSITION_TEXTURE_COLOR, fakeTexture(0x1000), premultiplied);
    const auto& blend = reference.getPipelineDescriptor().blendDescriptor;
    EXPECT_TRUE(blend.blendEnabled);
    EXPECT_EQ(blend.destinationAlphaBlendFactor, BlendFactor::ONE_MINUS_SRC_ALPHA);
    for (const auto& c : cases) {
        TrianglesCommand command;
        init(command, c.type, fakeTexture(c.texture), c.blend);
        // The ID is a hash and hasSameMaterial() the full comparison; for these rows both must
        // give the same answer.
        EXPECT_EQ(command.getMaterialID() == reference.getMaterialID(), c.same) << c.name;
        EXPECT_EQ(command.hasSameMaterial(reference), c.same) << c.name;
        EXPECT_FALSE(command.isSkipBatching()) << c.name;
    }
}

TEST_F(TrianglesCommandTest, CollidingIdsDoNotMakeOneMaterial)
{
    // Two keys whose 32-bit hashes are equal.
    TrianglesCommand first;
    TrianglesCommand second;
    init(first, ProgramType::POSITION3_COLOR, fakeTexture(0x61018480),
         BlendFunc::ALPHA_PREMULTIPLIED);
    init(second, ProgramType::POSITION_ONLY, fakeTexture(0x4a29dcf0),
         BlendFunc::ALPHA_PREMULTIPLIED);
    // Stops the test if the IDs differ, because the next check proves something only for equal
    // hashes. A change to the hash or to its inputs calls for a new pair of addresses.
    ASSERT_EQ(first.getMaterialID(), second.getMaterialID());
    EXPECT_FALSE(first.hasSameMaterial(second));
}

TEST_F(TrianglesCommandTest, CustomProgramsNeverBatch)
{
    TrianglesCommand command;
    // The defaults of a fresh command: the material must still be worked out.
    init(command, ProgramType::CUSTOM, nullptr, BlendFunc::DISABLE);
    EXPECT_TRUE(command.isSkipBatching());

    // Once set, the flag stays: initialising the same command again with a program and texture
    // that batch elsewhere does not clear it.
    init(command, ProgramType::POSITION_TEXTURE_COLOR, fakeTexture(0x1000),
         BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(command.isSkipBatching());
}

TEST_F(TrianglesCommandTest, GeometryBeyondTheBatchArraysIsRefused)
{
    // Static because arrays this large could overflow the stack. The extra vertex and the 3 extra
    // indices back the rows that go just over a limit.
    static V3F_C4B_T2F many[TrianglesCommand::MAX_VERTICES + 1];
    static unsigned short manyIndices[TrianglesCommand::MAX_INDICES + 3];
    const struct {
        const char* name;
        TrianglesCommand::Triangles triangles;
        int vertCount;
        int indexCount;
    } cases[] = {
        {"at the limits", {many, manyIndices, 65536, 98304}, 65536, 98304},
        {"one vertex over", {many, manyIndices, 65537, 6}, 0, 0},
        {"one triangle over", {many, manyIndices, 3, 98307}, 0, 0},
        {"negative", {many, manyIndices, -4, 6}, 0, 0},
        {"no vertex array", {nullptr, manyIndices, 4, 6}, 0, 0},
        {"no index array", {many, nullptr, 4, 6}, 0, 0},
        {"nothing at all", {nullptr, nullptr, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        TrianglesCommand command;
        triangles = c.triangles;
        init(command, ProgramType::POSITION_TEXTURE_COLOR, nullptr, BlendFunc::DISABLE);
        // A refusal shows as both counts being zero, even if only one of them was out of range.
        EXPECT_EQ(command.getVertexCount(), c.vertCount) << c.name;
        EXPECT_EQ(command.getIndexCount(), c.indexCount) << c.name;
    }
}

}  // namespace
}  // namespace engine
