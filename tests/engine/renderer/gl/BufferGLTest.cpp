/*
 * Checks that a dynamic GL buffer moves through three slots, one step at the first accepted write
 * of a frame, while static and unwritten buffers stay at slot 0. The tests mark frames with
 * beginFrame() and endFrame() on the fixture's command buffer and read the slot after writing.
 */
#include <gtest/gtest.h>

#include "engine/renderer/gl/BufferGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using namespace engine::backend;

class BufferGLTest : public GLTestFixture {
protected:
    // The 64-byte size is what the limits in the refusal test are measured against.
    BufferGL* makeBuffer(BufferUsage usage)
    {
        return static_cast<BufferGL*>(keep(device->newBuffer(64, BufferType::VERTEX, usage)));
    }
};

TEST_F(BufferGLTest, DynamicBuffersMoveOneSlotInEachFrameThatWritesThem)
{
    BufferGL* dynamic = makeBuffer(BufferUsage::DYNAMIC);
    BufferGL* idle = makeBuffer(BufferUsage::DYNAMIC);
    BufferGL* fixed = makeBuffer(BufferUsage::STATIC);
    char bytes[16] = {};
    std::vector<unsigned> slots;
    std::vector<GLuint> glBuffers;
    for (int frame = 0; frame < 4; ++frame) {
        commandBuffer->beginFrame();
        dynamic->updateData(bytes, sizeof bytes);
        const GLuint written = dynamic->getGLBuffer();
        dynamic->updateSubData(bytes, 16, sizeof bytes);  // same frame: same slot
        EXPECT_EQ(dynamic->getGLBuffer(), written);
        fixed->updateData(bytes, sizeof bytes);
        slots.push_back(dynamic->getCurrentFrameIndex());
        glBuffers.push_back(written);
        commandBuffer->endFrame();
    }
    // The first write moves from 0 to 1, and the third wraps from 2 to 0, so frames 0 and 3 share
    // a GL buffer.
    EXPECT_EQ(slots, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_NE(glBuffers[0], glBuffers[1]);
    EXPECT_NE(glBuffers[1], glBuffers[2]);
    EXPECT_EQ(glBuffers[0], glBuffers[3]);
    EXPECT_EQ(idle->getCurrentFrameIndex(), 0u);  // never written, never moved
    EXPECT_EQ(fixed->getCurrentFrameIndex(), 0u);

    // A buffer skipped for a frame moves by one at its next write.
    commandBuffer->beginFrame();
    commandBuffer->endFrame();
    commandBuffer->beginFrame();
    dynamic->updateData(bytes, sizeof bytes);
    EXPECT_EQ(dynamic->getCurrentFrameIndex(), 2u);
    commandBuffer->endFrame();
}

TEST_F(BufferGLTest, WritesPastTheEndAreRefusedWithoutMoving)
{
    BufferGL* dynamic = makeBuffer(BufferUsage::DYNAMIC);
    char bytes[80] = {};
    commandBuffer->beginFrame();
    dynamic->updateData(bytes, 65);
    dynamic->updateSubData(bytes, 60, 8);
    // The sum of offset and size wraps around to 1, so a check on the sum alone would let this
    // through.
    dynamic->updateSubData(bytes, SIZE_MAX, 2);
    EXPECT_EQ(dynamic->getCurrentFrameIndex(), 0u);
    // 56 + 8 is exactly 64, the last write that fits, and only now does the slot move.
    dynamic->updateSubData(bytes, 56, 8);
    EXPECT_EQ(dynamic->getCurrentFrameIndex(), 1u);
    commandBuffer->endFrame();
}

}  // namespace
}  // namespace engine::test
