/*
 * Draws small shapes through the command buffer into an offscreen drawable and checks them by
 * counting exact colours in the pixels read back. The drawing tests share one path: size the
 * drawable, begin a frame, begin a pass that clears to red, set the state under test, draw green
 * and read the image. Green then shows where the draw landed and red where it was kept out. The
 * fence test draws nothing, and the capture test gets its pixels from a callback instead of a
 * read-back. The drawable outlives a single test, so the tests that look at pixels set its size
 * first.
 */
#include <gtest/gtest.h>

#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/gl/CommandBufferGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using namespace engine::backend;

// The comparisons are exact, so the colours use only channel values 0 and 1, which become bytes 0
// and 255 without rounding.
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const std::array<float, 4> kGreenF = {0, 1, 0, 1};

class CommandBufferGLTest : public GLTestFixture {};

TEST_F(CommandBufferGLTest, ClearsOncePerPassAndAgainWhenTheClearColourChanges)
{
    device->resizeDrawable(64, 64);
    commandBuffer->beginFrame();
    const RenderPassDescriptor red = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(red);
    EXPECT_EQ(readDrawable().count(kRed), 64 * 64);

    // The left half goes green; an equal pass continues without clearing it away.
    draw(red, colorProgramState(), colorQuad(-1, -1, 0, 1, kGreenF));
    commandBuffer->endRenderPass();
    // The same descriptor begins a second pass in the same frame. A clear here would turn the 32 *
    // 64 = 2048 green pixels back to red.
    commandBuffer->beginRenderPass(red);
    Image image = readDrawable();
    EXPECT_EQ(image.countInside(kGreen, 0, 0, 32, 64), 32 * 64);
    EXPECT_EQ(image.countInside(kRed, 32, 0, 32, 64), 32 * 64);

    // A new clear colour must clear again although the red pass is still open, and blue has to
    // replace both halves.
    commandBuffer->beginRenderPass(clearPass(0, 0, 1, 1));
    EXPECT_EQ(readDrawable().count(kBlue), 64 * 64);
    commandBuffer->endFrame();
}

TEST_F(CommandBufferGLTest, RowZeroIsTheTopOfTheTarget)
{
    device->resizeDrawable(8, 8);
    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    draw(pass, colorProgramState(), colorQuad(-1, 0, 1, 1, kGreenF));  // upper half, y up
    const Image image = readDrawable();
    // Clip-space y from 0 to 1 covers rows 0 to 3 of the 8, so each half holds 8 * 4 = 32 pixels.
    // A flipped target would swap the two counts.
    EXPECT_EQ(image.countInside(kGreen, 0, 0, 8, 4), 32);
    EXPECT_EQ(image.countInside(kRed, 0, 4, 8, 4), 32);
    commandBuffer->endFrame();
}

TEST_F(CommandBufferGLTest, ScissorLandsWhereTheTopLeftFormulaPutsIt)
{
    struct Case {
        // The rectangle as given to setScissorRect, with y counted from the bottom of the target.
        float x, y, w, h;
        int left, top, width, height;  // expected, rows from the top
    };
    // The expected top is 1136 - y - h, and the box is then cut to the target. For y = 1000 and h
    // = 36 that is row 100. For y = 1130 and h = 100 it is -94, so only rows 0 to 5 remain, and x
    // = 600 leaves 640 - 600 = 40 columns. For y = -40 and h = 20 it is 1156, past the last row,
    // so nothing is drawn.
    const Case cases[] = {
        {-10, 0, 20, 20, 0, 1116, 10, 20},
        {100, 1000, 50, 36, 100, 100, 50, 36},
        {600, 1130, 100, 100, 600, 0, 40, 6},
        {700, 0, 20, 20, 0, 0, 0, 0},    // right of the target
        {10, -40, 20, 20, 0, 0, 0, 0},   // below it
    };
    device->resizeDrawable(640, 1136);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        commandBuffer->beginFrame();
        const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
        commandBuffer->beginRenderPass(pass);
        commandBuffer->setScissorRect(true, c.x, c.y, c.w, c.h);
        draw(pass, colorProgramState(), colorQuad(-1, -1, 1, 1, kGreenF));
        const Image image = readDrawable();
        const int expected = c.width * c.height;
        // The count over the whole image catches green outside the box, and the count inside the
        // box then proves its position. An empty box has no position to check.
        EXPECT_EQ(image.count(kGreen), expected);
        if (expected > 0) {
            EXPECT_EQ(image.countInside(kGreen, c.left, c.top, c.width, c.height), expected);
        }
        // GL applies the scissor box to clears as well, so a box left on could cut the red clear
        // that starts the next case.
        commandBuffer->setScissorRect(false, 0, 0, 0, 0);
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
    }
}

TEST_F(CommandBufferGLTest, ViewportIsMeasuredFromTheBottomOfTheTarget)
{
    device->resizeDrawable(640, 1136);
    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    commandBuffer->setViewport(0, 100, 640, 200);
    draw(pass, colorProgramState(), colorQuad(-1, -1, 1, 1, kGreenF));
    const Image image = readDrawable();
    // The viewport starts 100 rows above the bottom and is 200 high, so its top row is 1136 - 100
    // - 200 = 836. The second count shows that the full-target quad did not spill past it.
    EXPECT_EQ(image.countInside(kGreen, 0, 836, 640, 200), 640 * 200);
    EXPECT_EQ(image.count(kGreen), 640 * 200);
    commandBuffer->endFrame();
}

TEST_F(CommandBufferGLTest, WindingNamesTheFrontAsSeenOnTheTarget)
{
    // Clockwise on a y-down target: top, bottom right, bottom left.
    const std::array<float, 4> c = kGreenF;
    const std::vector<ColorVertex> clockwise = {{0, 1, c[0], c[1], c[2], c[3]},
                                                {1, -1, c[0], c[1], c[2], c[3]},
                                                {-1, -1, c[0], c[1], c[2], c[3]}};
    struct Case {
        Winding winding;
        CullMode cull;
        bool drawn;
    };
    // The vertices never change; only the meaning of front does. With CLOCK_WISE the triangle is a
    // front face, so culling BACK keeps it and culling FRONT drops it. With COUNTER_CLOCK_WISE it
    // is a back face, so culling BACK drops it, while NONE keeps it either way.
    const Case cases[] = {{Winding::CLOCK_WISE, CullMode::BACK, true},
                          {Winding::CLOCK_WISE, CullMode::FRONT, false},
                          {Winding::COUNTER_CLOCK_WISE, CullMode::BACK, false},
                          {Winding::COUNTER_CLOCK_WISE, CullMode::NONE, true}};
    device->resizeDrawable(16, 16);
    for (const Case& k : cases) {
        commandBuffer->beginFrame();
        const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
        commandBuffer->beginRenderPass(pass);
        commandBuffer->setWinding(k.winding);
        commandBuffer->setCullMode(k.cull);
        draw(pass, colorProgramState(), clockwise);
        // Pixel (8, 12) lies well inside the triangle: its centre is at clip x = 0.06, y = -0.56,
        // where the triangle reaches about 0.78 to each side. A drawn case must show green there
        // and a culled one the red clear.
        EXPECT_EQ(readDrawable().at(8, 12) == kGreen, k.drawn)
            << static_cast<int>(k.winding) << " " << static_cast<int>(k.cull);
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
    }
}

TEST_F(CommandBufferGLTest, StencilMasksLaterDraws)
{
    device->resizeDrawable(16, 16);
    RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    pass.stencilTestEnabled = true;
    // The stencil has to start from a known value, because the right half is never marked and must
    // fail the later comparison with 1.
    pass.needClearStencil = true;
    pass.needClearDepth = true;
    pass.clearDepthValue = 1.0f;

    DepthStencilDescriptor write;
    write.stencilTestEnabled = true;
    write.frontFaceStencil.stencilCompareFunction = CompareFunction::ALWAYS;
    write.frontFaceStencil.depthStencilPassOperation = StencilOperation::REPLACE;
    write.frontFaceStencil.writeMask = 0xff;
    // Both faces get the same settings, so the result does not depend on which way the quads wind.
    // The same holds for the test state below.
    write.backFaceStencil = write.frontFaceStencil;
    DepthStencilDescriptor test;
    test.stencilTestEnabled = true;
    test.frontFaceStencil.stencilCompareFunction = CompareFunction::EQUAL;
    test.frontFaceStencil.readMask = 0xff;
    test.backFaceStencil = test.frontFaceStencil;

    commandBuffer->beginFrame();
    commandBuffer->beginRenderPass(pass);
    // Marks the left half with 1 and draws nothing visible.
    commandBuffer->setDepthStencilState(device->createDepthStencilState(write));
    // The reference is set once and serves both states: the first draw writes 1 into the stencil,
    // the second compares with 1.
    commandBuffer->setStencilReferenceValue(1);
    BlendDescriptor noColour;
    // With colour writes off, the first quad changes the stencil alone. Otherwise the left half
    // would already be green and the second draw would prove nothing there.
    noColour.writeMask = ColorWriteMask::NONE;
    draw(pass, colorProgramState(), colorQuad(-1, -1, 0, 1, kGreenF), noColour);
    // Green everywhere, kept only where the mark is.
    commandBuffer->setDepthStencilState(device->createDepthStencilState(test));
    draw(pass, colorProgramState(), colorQuad(-1, -1, 1, 1, kGreenF));
    const Image image = readDrawable();
    EXPECT_EQ(image.countInside(kGreen, 0, 0, 8, 16), 8 * 16);
    EXPECT_EQ(image.countInside(kRed, 8, 0, 8, 16), 8 * 16);
    commandBuffer->endFrame();
}

TEST_F(CommandBufferGLTest, IndexedDrawsReadFromTheByteOffsetAndNeedAnIndexBuffer)
{
    device->resizeDrawable(8, 8);
    const std::vector<ColorVertex> corners = {
        {-1, 1, 0, 1, 0, 1}, {-1, -1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1}, {1, -1, 0, 1, 0, 1}};
    // Two unused indices first, then the quad.
    const uint16_t indices[] = {9, 9, 0, 1, 2, 3, 2, 1};
    // Four corners in the order top left, bottom left, top right, bottom right. The indices 0, 1,
    // 2 and 3, 2, 1 build two triangles that share the edge from 1 to 2.
    auto* vertices = keep(device->newBuffer(sizeof(ColorVertex) * 4, BufferType::VERTEX,
                                            BufferUsage::STATIC));
    vertices->updateData(const_cast<ColorVertex*>(corners.data()), sizeof(ColorVertex) * 4);
    auto* index = keep(device->newBuffer(sizeof indices, BufferType::INDEX, BufferUsage::STATIC));
    index->updateData(const_cast<uint16_t*>(indices), sizeof indices);

    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    ProgramState* state = colorProgramState();
    PipelineDescriptor descriptor;
    descriptor.programState = state;
    pipeline->update(descriptor, pass);
    commandBuffer->setRenderPipeline(pipeline);
    commandBuffer->setProgramState(state);
    commandBuffer->setVertexBuffer(vertices);
    // The last argument is in bytes: 4 skips two 16-bit indices, and the 6 that follow make the
    // quad. Reading from the start would pick up the two 9s, which lie outside the four vertices.
    commandBuffer->drawElements(PrimitiveType::TRIANGLE, IndexFormat::U_SHORT, 6, 4);
    EXPECT_EQ(readDrawable().count(kRed), 64);  // no index buffer yet: nothing drawn
    commandBuffer->setIndexBuffer(index);
    commandBuffer->drawElements(PrimitiveType::TRIANGLE, IndexFormat::U_SHORT, 6, 4);
    EXPECT_EQ(readDrawable().count(kGreen), 64);
    commandBuffer->endFrame();
}

TEST_F(CommandBufferGLTest, FourthFrameWaitsForTheFirstFramesFence)
{
    auto* buffer = static_cast<CommandBufferGL*>(commandBuffer);
    // One entry per frame, in order; 0 means that nothing has been waited for yet. Frame 4 waits
    // for frame 1, frame 5 for frame 2 and so on, so at most three frames are in flight.
    const uint64_t expected[] = {0, 0, 0, 1, 2, 3, 4};
    for (uint64_t frame : expected) {
        buffer->beginFrame();
        EXPECT_EQ(buffer->getFrameFences().getLastWaitedFrame(), frame);
        buffer->endFrame();  // a frame without a pass still ends with a fence
    }
}

TEST_F(CommandBufferGLTest, CaptureDeliversTheFrameTopRowFirstWhenItEnds)
{
    device->resizeDrawable(4, 4);
    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    draw(pass, colorProgramState(), colorQuad(-1, 0, 1, 1, kGreenF));
    // The callback writes into this by reference and runs inside endFrame, so it must be declared
    // outside the lambda and live past that call.
    Image captured;
    commandBuffer->captureScreen([&captured](const unsigned char* pixels, int w, int h) {
        captured.width = w;
        captured.height = h;
        captured.bytes.assign(pixels, pixels + w * h * 4);
    });
    // The request alone delivers nothing; the pixels arrive when the frame ends.
    EXPECT_TRUE(captured.bytes.empty());
    commandBuffer->endFrame();
    ASSERT_EQ(captured.width, 4);
    ASSERT_EQ(captured.height, 4);
    EXPECT_EQ(captured.at(0, 0), kGreen);
    EXPECT_EQ(captured.at(0, 3), kRed);
}

}  // namespace
}  // namespace engine::test
