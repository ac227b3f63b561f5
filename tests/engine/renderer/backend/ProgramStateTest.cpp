/*
 * Checks how a ProgramState keeps uniform bytes, textures and a vertex layout for a program, along
 * with two rules of VertexLayout. A test looks up a location by name, hands it to setUniform() or
 * setTexture(), and then copies a stage's buffer out to compare it with the expected bytes.
 * Offsets and sizes come from the fake program, whose uniforms the tests declare before building
 * the state. Reference counts show who owns the programs and textures, counting one for the
 * creating test itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine::backend {
namespace {

using test::FakeProgram;
using test::FakeTexture;
using test::uniformAt;

// The state returns a pointer to its buffer, and this copies the bytes, so a result taken earlier
// can be compared with the buffer after later writes. The braces select the iterator-range
// constructor, since a pointer does not convert to char; equal pointers give an empty vector.
std::vector<char> vertexBytes(ProgramState& state)
{
    char* data = nullptr;
    std::size_t size = 0;
    state.getVertexUniformBuffer(&data, size);
    return {data, data + size};
}

std::vector<char> fragmentBytes(ProgramState& state)
{
    char* data = nullptr;
    std::size_t size = 0;
    state.getFragmentUniformBuffer(&data, size);
    return {data, data + size};
}

// Copies with memcpy because a char buffer may not be read through a float pointer. The range is
// not checked: offset plus 4 * n must lie within the bytes.
std::vector<float> floatsOf(const std::vector<char>& bytes, std::size_t offset, std::size_t n)
{
    std::vector<float> floats(n);
    std::memcpy(floats.data(), bytes.data() + offset, n * sizeof(float));
    return floats;
}

// A vertex stage with a matrix at 0 and a colour at 64; a fragment stage with the colour at 0
// and a 4-byte value at 16.
class ProgramStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vertex stage needs 64 + 16 = 80 bytes and the fragment stage 16 + 4 + 12 = 32.
        program = new FakeProgram(80, 32);
        program->addUniform(ShaderStage::VERTEX, "u_MVPMatrix", uniformAt(0, 64));
        program->addUniform(ShaderStage::VERTEX, "u_color", uniformAt(64, 16));
        program->addUniform(ShaderStage::FRAGMENT, "u_color", uniformAt(0, 16));
        program->addUniform(ShaderStage::FRAGMENT, "u_alpha", uniformAt(16, 4));
        // Occupies bytes 20 to 31, right behind u_alpha, so a write that runs over u_alpha becomes
        // visible here.
        program->addUniform(ShaderStage::FRAGMENT, "u_after", uniformAt(20, 12));
        state = new ProgramState(program);
    }
    void TearDown() override
    {
        state->release();
        program->release();
    }

    FakeProgram* program = nullptr;
    ProgramState* state = nullptr;
};

TEST_F(ProgramStateTest, FreshBuffersAreZeroAndSizedByTheProgram)
{
    EXPECT_EQ(vertexBytes(*state), std::vector<char>(80, 0));
    EXPECT_EQ(fragmentBytes(*state), std::vector<char>(32, 0));
    // One reference belongs to the fixture and one to the state.
    EXPECT_EQ(program->getReferenceCount(), 2u);

    // A program without uniform bytes is allowed and gives two empty buffers.
    auto* noUniforms = new FakeProgram(0, 0);
    auto* empty = new ProgramState(noUniforms);
    EXPECT_TRUE(vertexBytes(*empty).empty());
    EXPECT_TRUE(fragmentBytes(*empty).empty());
    empty->release();
    noUniforms->release();
}

TEST_F(ProgramStateTest, UniformsGoToTheStagesThatHaveThem)
{
    const float alpha = 0.5f;
    state->setUniform(state->getUniformLocation("u_alpha"), &alpha, sizeof(alpha));
    EXPECT_EQ(vertexBytes(*state), std::vector<char>(80, 0));
    EXPECT_EQ(floatsOf(fragmentBytes(*state), 16, 1), std::vector<float>{0.5f});

    const float color[4] = {1, 2, 3, 4};
    // Holds offset 64 for the vertex stage and 0 for the fragment stage, so one setUniform() call
    // must write to two different places.
    const UniformLocation both = state->getUniformLocation("u_color");
    EXPECT_EQ(both.shaderStage, ShaderStage::VERTEX_AND_FRAGMENT);
    state->setUniform(both, color, sizeof(color));
    EXPECT_EQ(floatsOf(vertexBytes(*state), 64, 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(floatsOf(fragmentBytes(*state), 0, 4), (std::vector<float>{1, 2, 3, 4}));

    const UniformLocation missing = state->getUniformLocation("u_missing");
    state->setUniform(missing, color, sizeof(color));
    UniformLocation badStage = both;
    // A value no stage uses. Zeros are passed this time, so a write that got through would wipe
    // the colour checked below.
    badStage.shaderStage = static_cast<ShaderStage>(5);
    const float zeros[4] = {};
    state->setUniform(badStage, zeros, sizeof(zeros));
    EXPECT_EQ(floatsOf(vertexBytes(*state), 64, 4), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ProgramStateTest, WritesStopAtTheUniformAndTheBuffer)
{
    // The shader declares a 4-byte uniform; a caller passing 16 must not overwrite the next.
    const float four[4] = {9, 9, 9, 9};
    // Of the 16 bytes given, only the first 4 are stored: 9 lands at offset 16 and the three
    // floats from 20 stay zero.
    state->setUniform(state->getUniformLocation("u_alpha"), four, sizeof(four));
    const std::vector<char> bytes = fragmentBytes(*state);
    EXPECT_EQ(floatsOf(bytes, 16, 1), std::vector<float>{9});
    EXPECT_EQ(floatsOf(bytes, 20, 3), (std::vector<float>{0, 0, 0}));

    // A location the program does not know, or one past the buffer, writes nothing.
    UniformLocation stray;
    stray.shaderStage = ShaderStage::FRAGMENT;
    // Offset 4 is inside u_color but starts no uniform, 32 is the first byte past the 32-byte
    // buffer, and 1000 is far beyond it.
    for (int offset : {4, 32, 1000}) {
        stray.location[1] = offset;
        state->setUniform(stray, four, sizeof(four));
    }
    EXPECT_EQ(fragmentBytes(*state), bytes);
}

TEST(ProgramStateConversion, ThreeComponentElementsArePaddedToFour)
{
    const float vectors[6] = {1, 2, 3, 4, 5, 6};
    const float matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int ints[6] = {1, 2, 3, 4, 5, 6};
    // Each component takes one byte here, so an element is padded by a single byte and two
    // elements fill 8 bytes.
    const bool bools[6] = {true, false, true, true, true, false};
    // `size` counts the tightly packed input, while `expected` is the whole padded buffer.
    const struct {
        const char* name;
        UniformInfo info;
        const void* data;
        std::size_t size;
        std::vector<char> expected;
    } cases[] = {
        {"vec3[2]", uniformAt(0, 32, 2, UniformBaseType::FLOAT, true), vectors, sizeof(vectors),
         [] {
             // 24 bytes go in and 32 come out, with a zero after each third component.
             const float f[8] = {1, 2, 3, 0, 4, 5, 6, 0};
             return std::vector<char>((const char*)f, (const char*)f + sizeof(f));
         }()},
        {"only the bytes given", uniformAt(0, 32, 2, UniformBaseType::FLOAT, true), vectors, 16,
         [] {
             // 16 bytes are four floats: the whole first vector and one component of the second.
             // The rest must stay zero even though the source array holds more values.
             const float f[8] = {1, 2, 3, 0, 4, 0, 0, 0};
             return std::vector<char>((const char*)f, (const char*)f + sizeof(f));
         }()},
        {"mat3", uniformAt(0, 48, 1, UniformBaseType::FLOAT, true, true), matrix, sizeof(matrix),
         [] {
             // A count of 1 still means three padded columns when the uniform is a matrix, so 36
             // bytes become 48.
             const float f[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
             return std::vector<char>((const char*)f, (const char*)f + sizeof(f));
         }()},
        {"ivec3[2]", uniformAt(0, 32, 2, UniformBaseType::INT, true), ints, sizeof(ints),
         [] {
             const int f[8] = {1, 2, 3, 0, 4, 5, 6, 0};
             return std::vector<char>((const char*)f, (const char*)f + sizeof(f));
         }()},
        {"bvec3[2]", uniformAt(0, 8, 2, UniformBaseType::BOOL, true), bools, sizeof(bools),
         std::vector<char>{1, 0, 1, 0, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The buffer is exactly as large as the uniform, so the comparison covers every byte of
        // it.
        auto* program = new FakeProgram(c.info.size, 0);
        program->addUniform(ShaderStage::VERTEX, "u", c.info);
        auto* state = new ProgramState(program);
        state->setUniform(state->getUniformLocation("u"), c.data, c.size);
        EXPECT_EQ(vertexBytes(*state), c.expected) << c.name;
        state->release();
        program->release();
    }
}

TEST_F(ProgramStateTest, ClonesOwnTheirBytesAndShareTheLayout)
{
    auto* texture = new FakeTexture();
    const UniformLocation alpha = state->getUniformLocation("u_alpha");
    const float one = 1.0f;
    state->setUniform(alpha, &one, sizeof(one));
    state->setTexture(alpha, 0, texture);

    ProgramState* clone = state->clone();
    EXPECT_EQ(clone->getProgram(), program);
    // The fixture, the original state and the clone hold one reference each.
    EXPECT_EQ(program->getReferenceCount(), 3u);
    // The test, the original and the clone. u_alpha lives in the fragment stage alone, so each
    // state holds the texture once.
    EXPECT_EQ(texture->getReferenceCount(), 3u);
    EXPECT_EQ(fragmentBytes(*clone), fragmentBytes(*state));

    const float two = 2.0f;
    // Writing through the clone must leave the original's bytes at 1.
    clone->setUniform(alpha, &two, sizeof(two));
    EXPECT_EQ(floatsOf(fragmentBytes(*state), 16, 1), std::vector<float>{1});
    EXPECT_EQ(floatsOf(fragmentBytes(*clone), 16, 1), std::vector<float>{2});

    // Unlike the bytes, the layout is one object for both states, so an attribute set through the
    // original appears in the clone.
    state->getVertexLayout()->setAttribute("a_position", 0, VertexFormat::FLOAT3, 0, false);
    EXPECT_EQ(clone->getVertexLayout()->getAttributes().count("a_position"), 1u);

    clone->release();
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    // Gives up the test's reference; the original state still holds the texture until TearDown()
    // releases it.
    texture->release();
}

TEST_F(ProgramStateTest, ASecondTextureAtALocationReleasesTheFirst)
{
    auto* first = new FakeTexture();
    auto* second = new FakeTexture();
    const UniformLocation color = state->getUniformLocation("u_color");
    state->setTexture(color, 0, first);
    EXPECT_EQ(first->getReferenceCount(), 3u);  // once per stage

    // The location decides what is replaced, not the slot: slot 1 takes the place of slot 0
    // instead of being added beside it, and both stages let go of the first texture.
    state->setTexture(color, 1, second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 3u);
    // The key 0 is the uniform's offset in the fragment stage.
    const TextureInfo& info = state->getFragmentTextureInfos().at(0);
    EXPECT_EQ(info.getSlots(), std::vector<int>{1});
    EXPECT_EQ(info.getTextures(), std::vector<TextureBackend*>{second});

    // Setting the same texture again must neither add a reference nor drop the last one on the
    // way.
    state->setTexture(color, 1, second);
    EXPECT_EQ(second->getReferenceCount(), 3u);
    first->release();
    // Releasing the state early shows that it lets go of its textures. A new one takes its place
    // because TearDown() releases `state` without a check.
    state->release();
    state = new ProgramState(program);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

TEST(VertexLayout, AttributesAreKeptByNameAndUnknownOnesIgnored)
{
    VertexLayout layout;
    // -1 is the index a program reports for an attribute it does not have, so such an attribute is
    // dropped.
    layout.setAttribute("a_position", -1, VertexFormat::FLOAT3, 0, false);
    EXPECT_TRUE(layout.getAttributes().empty());

    layout.setAttribute("a_color", 1, VertexFormat::FLOAT4, 12, false);
    // Setting a name again replaces the whole entry: index, format and normalisation all come from
    // the second call.
    layout.setAttribute("a_color", 2, VertexFormat::UBYTE4, 12, true);
    layout.setStride(24);
    ASSERT_EQ(layout.getAttributes().size(), 1u);
    const VertexLayout::Attribute& color = layout.getAttributes().at("a_color");
    EXPECT_EQ(color.index, 2u);
    EXPECT_EQ(color.format, VertexFormat::UBYTE4);
    EXPECT_TRUE(color.needToBeNormallized);
    // The stride is kept as set and not worked out from the attributes, which end at 12 + 4 = 16
    // here.
    EXPECT_EQ(layout.getStride(), 24u);
}

}  // namespace
}  // namespace engine::backend
