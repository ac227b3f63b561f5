/*
 * Checks render commands against a fake backend, which records each buffer write so a test can see
 * its offset and size without a GPU. Custom commands are followed through creating buffers,
 * writing to them and sharing them between copies by reference count. The last two tests need no
 * device: they cover a callback command's function and how the flags given to init decide 3D and
 * depth.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/Mat4.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine {
namespace {

using backend::BufferUsage;
using backend::IndexFormat;
using backend::test::FakeBuffer;

// Each test gets a new fixture object and so a new fake device. It is made the global instance
// before the body runs and goes with destroyInstance, so a test must not delete it.
class CustomCommandTest : public ::testing::Test {
protected:
    void SetUp() override { backend::Device::setInstance(device); }
    void TearDown() override { backend::Device::destroyInstance(); }

    backend::test::FakeDevice* device = new backend::test::FakeDevice();
};

TEST_F(CustomCommandTest, BuffersAreSizedByCapacityAndFormat)
{
    CustomCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    EXPECT_EQ(command.getDrawType(), CustomCommand::DrawType::ELEMENT);
    // Sizes are element size times capacity: 24 bytes by 10 vertices is 240, and 30 indices of 4
    // bytes are 120. The draw count starts out as the whole capacity.
    command.createVertexBuffer(24, 10, BufferUsage::DYNAMIC);
    command.createIndexBuffer(IndexFormat::U_INT, 30, BufferUsage::STATIC);
    ASSERT_NE(command.getVertexBuffer(), nullptr);
    EXPECT_EQ(command.getVertexBuffer()->getSize(), 240u);
    EXPECT_EQ(command.getVertexBuffer()->getUsage(), BufferUsage::DYNAMIC);
    EXPECT_EQ(command.getVertexDrawCount(), 10u);
    EXPECT_EQ(command.getIndexSize(), 4u);
    EXPECT_EQ(command.getIndexBuffer()->getSize(), 120u);
    EXPECT_EQ(command.getIndexBuffer()->getType(), backend::BufferType::INDEX);

    // A failed creation leaves the command with no buffer at all, not with the earlier one, so
    // callers must check for null.
    device->failBuffers = true;
    command.createVertexBuffer(24, 10, BufferUsage::DYNAMIC);
    EXPECT_EQ(command.getVertexBuffer(), nullptr);
    std::vector<char> bytes(240, 1);
    command.updateVertexBuffer(bytes.data(), bytes.size());  // no buffer: nothing happens
}

TEST_F(CustomCommandTest, UpdatesNeverRunPastTheBuffer)
{
    CustomCommand command;
    // Four vertices of 4 bytes make 16 bytes, so the 64 offered next are cut to 16.
    command.createVertexBuffer(4, 4, BufferUsage::STATIC);
    auto* buffer = static_cast<FakeBuffer*>(command.getVertexBuffer());
    std::vector<char> bytes(64, 7);
    command.updateVertexBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(buffer->lastSize, 16u);
    std::vector<char> other(64, 8);
    // From offset 12 only 4 of the 8 bytes fit before the end at 16.
    command.updateVertexBufferRange(other.data(), 12, 8);
    EXPECT_EQ(buffer->lastOffset, 12u);
    EXPECT_EQ(buffer->lastSize, 4u);
    // Offset 16 is already the end, so no write reaches the buffer and the recorded offset is
    // still the 12 of the write before.
    command.updateVertexBufferRange(other.data(), 16, 8);
    EXPECT_EQ(buffer->lastOffset, 12u);
}

// A frame is told apart from the last by its buffers' stamps: they change with the bytes and
// only then. A write of the bytes a buffer already holds is left out, except in a dynamic
// buffer, whose ring moves on to a slot that must be written whole.
TEST_F(CustomCommandTest, AWriteThatChangesNothingKeepsTheStampAndIsLeftOutOfAStaticBuffer)
{
    for (BufferUsage usage : {BufferUsage::STATIC, BufferUsage::DYNAMIC}) {
        CustomCommand command;
        command.createVertexBuffer(4, 4, usage);
        auto* buffer = static_cast<FakeBuffer*>(command.getVertexBuffer());
        std::vector<char> bytes(16, 7);
        command.updateVertexBuffer(bytes.data(), bytes.size());
        const uint64_t stamp = buffer->getContentStamp();
        EXPECT_NE(stamp, 0u);
        // Clears the fake's record, so a write that is left out shows as 0 and not as the size of
        // the first one.
        buffer->lastSize = 0;
        command.updateVertexBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(buffer->getContentStamp(), stamp);
        EXPECT_EQ(buffer->lastSize, usage == BufferUsage::DYNAMIC ? 16u : 0u);
        bytes[5] = 9;
        // The source pointer is where the range's own data begins, not the start of the whole
        // array: byte 5 is the second of the four sent and lands at 5 in the buffer.
        command.updateVertexBufferRange(bytes.data() + 4, 4, 4);
        EXPECT_NE(buffer->getContentStamp(), stamp);
        EXPECT_EQ(buffer->bytes[5], 9);
    }
}

TEST_F(CustomCommandTest, CopiesHoldTheirOwnReferences)
{
    auto command = std::make_unique<CustomCommand>();
    command->createVertexBuffer(24, 4, BufferUsage::STATIC);
    command->createIndexBuffer(IndexFormat::U_SHORT, 6, BufferUsage::STATIC);
    int calls = 0;
    command->setBeforeCallback([&calls] { ++calls; });
    command->init(3.0f, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    backend::Buffer* vertices = command->getVertexBuffer();
    backend::Buffer* indices = command->getIndexBuffer();

    // Copying shares the buffers and adds a reference to each; the order, the blend state and the
    // callback come along too.
    CustomCommand copy(*command);
    EXPECT_EQ(vertices->getReferenceCount(), 2u);
    EXPECT_EQ(indices->getReferenceCount(), 2u);
    EXPECT_EQ(copy.getGlobalOrder(), 3.0f);
    EXPECT_EQ(copy.getPipelineDescriptor().blendDescriptor.sourceRGBBlendFactor,
              backend::BlendFactor::SRC_ALPHA);
    copy.getBeforeCallback()();
    EXPECT_EQ(calls, 1);

    CustomCommand assigned;
    assigned.createVertexBuffer(24, 1, BufferUsage::STATIC);
    // The target gives up its own one-vertex buffer for the shared one, now held by three
    // commands.
    assigned = copy;
    EXPECT_EQ(vertices->getReferenceCount(), 3u);
    const CustomCommand& same = assigned;
    // Self-assignment must keep the count at three; letting go of the buffer without taking it
    // again would leave a command with a reference it doesn't own.
    assigned = same;
    EXPECT_EQ(vertices->getReferenceCount(), 3u);

    command.reset();
    EXPECT_EQ(vertices->getReferenceCount(), 2u);
    EXPECT_EQ(copy.getIndexBuffer(), indices);

    // Setting the buffer the command already holds changes no count, while null gives its
    // reference up, leaving the assigned command as the one holder.
    copy.setVertexBuffer(vertices);
    EXPECT_EQ(vertices->getReferenceCount(), 2u);
    copy.setVertexBuffer(nullptr);
    EXPECT_EQ(vertices->getReferenceCount(), 1u);
}

TEST(CallbackCommand, RunsItsFunctionWhenThereIsOne)
{
    CallbackCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::CALLBACK_COMMAND);
    // No function is set yet, and executing must simply do nothing.
    command.execute();
    int runs = 0;
    command.func = [&runs] { ++runs; };
    command.init(-1.0f);
    command.execute();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(command.getGlobalOrder(), -1.0f);
}

TEST(RenderCommand, OnlyTheThreeDFlagMakesACommandThreeD)
{
    CallbackCommand command;
    // An init with the 3D flag keeps the depth set here; one without it puts the depth back to 0.
    // Bit 1 is set in both calls, so other flags must not count as 3D.
    command.setDepth(5.0f);
    command.init(1.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D | 1);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getDepth(), 5.0f);
    command.init(1.0f, Mat4::IDENTITY, 1);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
}

}  // namespace
}  // namespace engine
