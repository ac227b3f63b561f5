#include <gtest/gtest.h>

#include <vector>

#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/ProgramState.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine {
namespace {

// The shared index array is process-wide, so its whole life is followed in one test.
TEST(QuadCommand, SharedIndicesGrowOnDemandUpToTheirCap)
{
    ASSERT_EQ(QuadCommand::getSharedIndexCapacity(), -1);
    auto* program = new backend::test::FakeProgram(0, 0);
    program->setProgramType(backend::ProgramType::POSITION_TEXTURE_COLOR);
    auto* state = new backend::ProgramState(program);
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::MAX_QUADS + 1);
    auto initWith = [&](QuadCommand& command, int count) {
        command.getPipelineDescriptor().programState = state;
        command.init(0.0f, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), count,
                     Mat4::IDENTITY, 0);
    };

    QuadCommand first;
    initWith(first, 10);
    ASSERT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    const uint16_t* indices = QuadCommand::getSharedIndices();
    EXPECT_EQ(first.getIndices(), indices);
    EXPECT_EQ(first.getVertexCount(), 40);
    EXPECT_EQ(first.getIndexCount(), 60);
    const std::vector<uint16_t> lastWholeQuad(indices + 425 * 6, indices + 426 * 6);
    EXPECT_EQ(lastWholeQuad, (std::vector<uint16_t>{1700, 1701, 1702, 1703, 1702, 1701}));
    EXPECT_EQ(indices[2556], 0);  // past the last whole quad

    initWith(first, 5);
    EXPECT_EQ(QuadCommand::getSharedIndices(), indices);
    EXPECT_EQ(first.getIndexSize(), 2560);

    QuadCommand second;
    initWith(second, 500);  // 3,000 indices
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 3750);
    EXPECT_NE(QuadCommand::getSharedIndices(), indices);
    EXPECT_EQ(second.getIndexSize(), 3750);

    initWith(second, QuadCommand::MAX_QUADS);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 65536);
    EXPECT_EQ(second.getIndexCount(), 65532);
    EXPECT_EQ(QuadCommand::getSharedIndices()[65531], 43685);

    QuadCommand tooMany;
    initWith(tooMany, QuadCommand::MAX_QUADS + 1);
    EXPECT_EQ(tooMany.getIndexCount(), 0);
    EXPECT_EQ(tooMany.getVertexCount(), 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 65536);

    state->release();
    program->release();
}

}  // namespace
}  // namespace engine
