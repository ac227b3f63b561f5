#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Mat4.h"
#include "engine/base/PoolManager.h"
#include "engine/base/Size.h"
#include "engine/core/Director.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/engine/platform/TestGLView.h"
#include "tests/engine/renderer/RecordingBackend.h"

namespace engine {
namespace {

using backend::CullMode;
using backend::test::RecordedDraw;
using backend::test::RecordingDevice;

// A custom command under the second code the renderer draws custom commands by.
class CustomCommandCodedFour : public CustomCommand {
public:
    CustomCommandCodedFour() { _type = static_cast<Type>(4); }
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = new RecordingDevice();
        backend::Device::setInstance(device);
        renderer.init();
        program = new backend::test::FakeProgram(0, 0);
        program->setProgramType(backend::ProgramType::POSITION_TEXTURE_COLOR);
        state = new backend::ProgramState(program);
    }

    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        state->release();
        program->release();
        backend::Device::destroyInstance();
    }

    const std::vector<RecordedDraw>& draws() const { return device->commandBuffer->draws; }

    // A callback that writes its name down when it runs.
    CallbackCommand* marker(const std::string& name, float order)
    {
        auto& command = markers.emplace_back();
        command.init(order);
        command.func = [this, name] { ran.push_back(name); };
        return &command;
    }

    // A quad of the shared program; `texture` picks the material.
    TrianglesCommand* quad(uintptr_t texture, const Mat4& modelView = Mat4::IDENTITY)
    {
        auto& command = quads.emplace_back();
        command.getPipelineDescriptor().programState = state;
        command.init(0.0f, reinterpret_cast<backend::TextureBackend*>(texture),
                     BlendFunc::ALPHA_PREMULTIPLIED, quadTriangles, modelView, 0);
        return &command;
    }

    CustomCommand* custom(float order = 0.0f, bool codedFour = false)
    {
        CustomCommand& command =
            codedFour ? codedFours.emplace_back() : customs.emplace_back();
        command.init(order);
        command.setDrawType(CustomCommand::DrawType::ARRAY);
        command.setVertexDrawInfo(0, 3);
        return &command;
    }

    Renderer renderer;
    RecordingDevice* device = nullptr;
    backend::test::FakeProgram* program = nullptr;
    backend::ProgramState* state = nullptr;
    std::deque<CallbackCommand> markers;
    std::deque<TrianglesCommand> quads;
    std::deque<CustomCommand> customs;
    std::deque<CustomCommandCodedFour> codedFours;
    std::vector<std::string> ran;

    V3F_C4B_T2F quadVerts[4] = {};
    unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
    TrianglesCommand::Triangles quadTriangles{quadVerts, quadIndices, 4, 6};
};

TEST_F(RendererTest, CommandsRunByGlobalOrderThenByArrival)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, float>> added;
        std::vector<std::string> expected;
    } cases[] = {
        {"orders 1, 0, -1", {{"a", 1}, {"b", 0}, {"c", -1}}, {"c", "b", "a"}},
        {"equal zero orders", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"equal negative orders", {{"a", -2}, {"b", -2}, {"c", -3}}, {"c", "a", "b"}},
        {"equal positive orders", {{"a", 5}, {"b", 2}, {"c", 5}, {"d", 2}}, {"b", "d", "a", "c"}},
        {"not a number counts as zero", {{"a", 1}, {"b", NAN}, {"c", -1}}, {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        for (const auto& [name, order] : c.added)
            renderer.addCommand(marker(name, order));
        renderer.render();
        EXPECT_EQ(ran, c.expected) << c.name;
    }
    // Queues are emptied by render.
    ran.clear();
    renderer.render();
    EXPECT_TRUE(ran.empty());
}

TEST_F(RendererTest, GroupsDrawInPlaceWithTheirOwnStateAndRestoreIt)
{
    renderer.setDepthTest(true);
    renderer.setDepthWrite(true);
    renderer.setCullMode(CullMode::FRONT);

    GroupCommand group(renderer.getGroupCommandManager());
    group.init(0.0f);
    renderer.addCommand(marker("before", 0));
    renderer.addCommand(&group);
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(marker("inner late", 1));
    renderer.addCommand(custom());
    renderer.addCommand(marker("inner early", -1));
    renderer.popGroup();
    renderer.addCommand(marker("after", 0));
    renderer.addCommand(custom());
    renderer.render();

    EXPECT_EQ(ran, (std::vector<std::string>{"before", "inner early", "inner late", "after"}));
    ASSERT_EQ(draws().size(), 2u);
    const RecordedDraw& inside = draws()[0];
    EXPECT_FALSE(inside.pass.depthTestEnabled);
    EXPECT_FALSE(inside.hasDepthStencilState);
    EXPECT_EQ(inside.cullMode, CullMode::NONE);
    const RecordedDraw& outside = draws()[1];
    EXPECT_TRUE(outside.pass.depthTestEnabled);
    EXPECT_TRUE(outside.depthStencil.depthWriteEnabled);
    EXPECT_EQ(outside.cullMode, CullMode::FRONT);
    EXPECT_TRUE(renderer.getDepthTest());
    EXPECT_TRUE(renderer.getDepthWrite());
}

TEST_F(RendererTest, ThreeDCommandsDrawBetweenNegativeAndZeroWithDepthState)
{
    CustomCommand* opaque = custom();
    opaque->set3D(true);
    opaque->setTransparent(false);
    opaque->setVertexDrawInfo(0, 30);
    CustomCommand* transparent = custom();
    transparent->set3D(true);
    transparent->setVertexDrawInfo(0, 60);
    CustomCommand* flat = custom();
    flat->setVertexDrawInfo(0, 90);
    CustomCommand* negative = custom(-1.0f);
    negative->setVertexDrawInfo(0, 120);

    for (CustomCommand* command : {flat, transparent, opaque, negative})
        renderer.addCommand(command);
    renderer.render();

    ASSERT_EQ(draws().size(), 4u);
    const std::size_t expectedCounts[] = {120, 30, 60, 90};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(draws()[i].count, expectedCounts[i]) << i;
    EXPECT_TRUE(draws()[1].depthStencil.depthTestEnabled);
    EXPECT_TRUE(draws()[1].depthStencil.depthWriteEnabled);
    EXPECT_EQ(draws()[1].cullMode, CullMode::BACK);
    EXPECT_TRUE(draws()[2].depthStencil.depthTestEnabled);
    EXPECT_FALSE(draws()[2].depthStencil.depthWriteEnabled);
    EXPECT_FALSE(draws()[3].pass.depthTestEnabled);
    EXPECT_EQ(draws()[3].cullMode, CullMode::NONE);
    EXPECT_EQ(renderer.getDrawnBatches(), 4u);
    EXPECT_EQ(renderer.getDrawnVertices(), 300u);
}

TEST_F(RendererTest, AGroupThatContainsItselfIsNotDrawnAgain)
{
    GroupCommand group(renderer.getGroupCommandManager());
    group.init(0.0f);
    renderer.addCommand(&group);
    renderer.pushGroup(group.getRenderQueueID());
    renderer.addCommand(marker("inner", 0));
    renderer.addCommand(&group);
    renderer.popGroup();
    renderer.popGroup();  // one more pop than push: the main queue stays
    renderer.addCommand(marker("outer", 0));
    renderer.render();
    EXPECT_EQ(ran, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(RendererTest, ClearsOpenAPassWithWhatTheFlagsAsk)
{
    const Color4F red(1, 0, 0, 1);
    const struct {
        ClearFlag flags;
        bool color, depth, stencil;
    } cases[] = {
        {ClearFlag::COLOR, true, false, false},
        {ClearFlag::DEPTH | ClearFlag::STENCIL, false, true, true},
        {ClearFlag::ALL, true, true, true},
    };
    for (const auto& c : cases) {
        device->commandBuffer->passes.clear();
        renderer.clear(c.flags, red, 0.5f, 3, 0.0f);
        renderer.render();
        ASSERT_EQ(device->commandBuffer->passes.size(), 1u);
        const auto& pass = device->commandBuffer->passes[0];
        EXPECT_EQ(pass.needClearColor, c.color);
        EXPECT_EQ(pass.needClearDepth, c.depth);
        EXPECT_EQ(pass.needClearStencil, c.stencil);
        EXPECT_EQ(pass.depthTestEnabled, c.depth);
        EXPECT_FLOAT_EQ(pass.clearColorValue[0], c.color ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(pass.clearDepthValue, c.depth ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(pass.clearStencilValue, c.stencil ? 3.0f : 0.0f);
    }
    EXPECT_FLOAT_EQ(renderer.getClearColor().r, 1.0f);
    // A clear that is queued but never rendered is released with the renderer (leak check).
    renderer.clear(ClearFlag::COLOR, red, 0, 0, 0);
}

TEST_F(RendererTest, RenderTargetFlagsChooseTheAttachments)
{
    backend::test::FakeTexture target;
    backend::TextureBackend* texture = &target;
    const uint64_t stamp = texture->getContentStamp();
    renderer.setRenderTarget(RenderTargetFlag::COLOR, nullptr, texture, texture);
    auto pass = renderer.getRenderPassDescriptor();
    EXPECT_TRUE(pass.needColorAttachment);
    EXPECT_EQ(pass.colorAttachmentsTexture, nullptr);
    EXPECT_FALSE(pass.depthTestEnabled);
    EXPECT_EQ(pass.depthAttachmentTexture, nullptr);

    renderer.setRenderTarget(RenderTargetFlag::ALL, texture, texture, texture);
    pass = renderer.getRenderPassDescriptor();
    EXPECT_EQ(pass.colorAttachmentsTexture, texture);
    EXPECT_TRUE(pass.depthTestEnabled && pass.stencilTestEnabled);
    EXPECT_EQ(renderer.getStencilAttachment(), texture);
    // The depth-stencil descriptor is the render state's, not the target's.
    EXPECT_FALSE(renderer.getDepthStencilDescriptor().depthTestEnabled);
    // Drawn into, its content may change: a frame that shows it is not the last one again.
    EXPECT_NE(texture->getContentStamp(), stamp);
}

TEST_F(RendererTest, StencilSettingsReachBothFacesAndThePass)
{
    renderer.setStencilTest(true);
    renderer.setStencilCompareFunction(backend::CompareFunction::EQUAL, 7, 0xF0);
    renderer.setStencilOperation(backend::StencilOperation::ZERO,
                                 backend::StencilOperation::INVERT,
                                 backend::StencilOperation::REPLACE);
    renderer.setStencilWriteMask(0x0F);
    renderer.addCommand(custom());
    renderer.render();
    ASSERT_EQ(draws().size(), 1u);
    const RecordedDraw& draw = draws()[0];
    ASSERT_TRUE(draw.hasDepthStencilState);
    EXPECT_EQ(draw.stencilRef, 7u);
    EXPECT_EQ(draw.depthStencil.backFaceStencil, draw.depthStencil.frontFaceStencil);
    EXPECT_EQ(draw.depthStencil.frontFaceStencil.readMask, 0xF0u);
    EXPECT_EQ(draw.depthStencil.frontFaceStencil.writeMask, 0x0Fu);
    EXPECT_EQ(renderer.getStencilDepthPassOperation(), backend::StencilOperation::REPLACE);
}

// A quad over the whole viewport that fails the stencil test everywhere only writes the failing
// operation's result: it becomes a clear of the bits it may write, to the reference or to zero,
// and with KEEP nothing at all. Any other test, operation or shape is drawn.
TEST_F(RendererTest, AViewportQuadFailingTheStencilEverywhereBecomesAStencilClear)
{
    using backend::CompareFunction;
    using backend::StencilOperation;
    const struct {
        const char* name;
        bool coversViewport;
        CompareFunction compare;
        StencilOperation onFailure;
        const char* cleared;  // null when drawn
    } cases[] = {
        {"replace", true, CompareFunction::NEVER, StencilOperation::REPLACE, "clearStencil 4 4"},
        {"zero", true, CompareFunction::NEVER, StencilOperation::ZERO, "clearStencil 4 0"},
        {"keep", true, CompareFunction::NEVER, StencilOperation::KEEP, ""},
        {"invert", true, CompareFunction::NEVER, StencilOperation::INVERT, nullptr},
        {"passing somewhere", true, CompareFunction::EQUAL, StencilOperation::REPLACE, nullptr},
        {"a shape of its own", false, CompareFunction::NEVER, StencilOperation::REPLACE, nullptr},
    };
    for (const auto& c : cases) {
        device->commandBuffer->draws.clear();
        device->commandBuffer->log.clear();
        renderer.setStencilTest(true);
        renderer.setStencilCompareFunction(c.compare, 4, 4);
        renderer.setStencilOperation(c.onFailure, StencilOperation::KEEP, StencilOperation::KEEP);
        renderer.setStencilWriteMask(4);
        CustomCommand* quad = custom();
        quad->setCoversViewport(c.coversViewport);
        renderer.addCommand(quad);
        renderer.render();
        const std::vector<std::string>& log = device->commandBuffer->log;
        if (c.cleared == nullptr) {
            EXPECT_EQ(draws().size(), 1u) << c.name;
            EXPECT_TRUE(log.empty()) << c.name;
        } else {
            EXPECT_TRUE(draws().empty()) << c.name;
            EXPECT_EQ(log, std::string(c.cleared).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.cleared})
                << c.name;
        }
    }
}

// --- batching ---

TEST_F(RendererTest, QuadsOfOneMaterialDrawOnceWithOffsetIndices)
{
    Mat4 moved;
    Mat4::createTranslation(10, 20, 0, &moved);
    quadVerts[1].vertices = Vec3(1, 2, 3);
    renderer.addCommand(quad(0x1000));
    renderer.addCommand(quad(0x1000, moved));
    renderer.render();

    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 12u);
    EXPECT_EQ(draws()[0].offset, 0u);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 12u);

    auto* indices = static_cast<backend::test::FakeBuffer*>(draws()[0].indexBuffer);
    auto* vertices = static_cast<backend::test::FakeBuffer*>(draws()[0].vertexBuffer);
    const auto* uploaded = reinterpret_cast<const unsigned short*>(indices->bytes.data());
    const std::vector<unsigned short> written(uploaded, uploaded + 12);
    EXPECT_EQ(written, (std::vector<unsigned short>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // Positions arrive already multiplied by each command's model-view.
    const auto* verts = reinterpret_cast<const V3F_C4B_T2F*>(vertices->bytes.data());
    EXPECT_EQ(verts[1].vertices, Vec3(1, 2, 3));
    EXPECT_EQ(verts[5].vertices, Vec3(11, 22, 3));
}

TEST_F(RendererTest, BatchesBreakAtOtherCommandsMaterialsAndSkipBatching)
{
    const struct {
        const char* name;
        // a/b: quads of two materials, s: skip batching, c: custom, 4: custom coded 4
        std::vector<char> sequence;
        std::vector<std::size_t> counts;
    } cases[] = {
        {"custom between", {'a', 'c', 'a'}, {6, 3, 6}},
        {"custom coded 4 between", {'a', '4', 'a'}, {6, 3, 6}},
        {"material change", {'a', 'a', 'b', 'b'}, {12, 12}},
        {"skip batching stands alone", {'a', 's', 'a', 'a'}, {6, 6, 12}},
    };
    for (const auto& c : cases) {
        device->commandBuffer->draws.clear();
        for (char kind : c.sequence) {
            if (kind == 'c' || kind == '4') {
                renderer.addCommand(custom(0.0f, kind == '4'));
                continue;
            }
            TrianglesCommand* command = quad(kind == 'b' ? 0x2000 : 0x1000);
            command->setSkipBatching(kind == 's');
            renderer.addCommand(command);
        }
        renderer.render();
        std::vector<std::size_t> counts;
        for (const auto& draw : draws())
            counts.push_back(draw.count);
        EXPECT_EQ(counts, c.counts) << c.name;
        renderer.endFrame();
    }
}

TEST_F(RendererTest, ALaterFlushWritesBehindTheEarlierOne)
{
    renderer.addCommand(quad(0x1000));
    renderer.addCommand(marker("flush", 0));
    renderer.addCommand(quad(0x1000));
    renderer.addCommand(quad(0x1000));
    renderer.render();

    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[1].offset, 6u * 2u);
    EXPECT_EQ(draws()[1].count, 12u);
    auto* vertices = static_cast<backend::test::FakeBuffer*>(draws()[1].vertexBuffer);
    auto* indices = static_cast<backend::test::FakeBuffer*>(draws()[1].indexBuffer);
    EXPECT_EQ(vertices->lastOffset, 4u * 24u);
    EXPECT_EQ(vertices->lastSize, 8u * 24u);
    EXPECT_EQ(indices->lastOffset, 6u * 2u);
    const auto* uploaded = reinterpret_cast<const unsigned short*>(indices->bytes.data());
    EXPECT_EQ(uploaded[6], 4);   // the second flush's first quad follows the first four vertices
    EXPECT_EQ(uploaded[12], 8);
}

TEST_F(RendererTest, AFullBufferPairMovesOnAndTheFrameEndReturnsToTheFirst)
{
    // 16,384 quads fill a pair's 65,536 vertices exactly; the next one needs a new pair.
    const int quadsPerPair = Renderer::VBO_SIZE / 4;
    static V3F_C4B_T2F manyVerts[Renderer::VBO_SIZE];
    static unsigned short manyIndices[quadsPerPair * 6];
    for (int q = 0; q < quadsPerPair; ++q)
        for (int k = 0; k < 6; ++k)
            manyIndices[q * 6 + k] = static_cast<unsigned short>(q * 4 + quadIndices[k]);
    quadTriangles = {manyVerts, manyIndices, Renderer::VBO_SIZE, quadsPerPair * 6};
    ASSERT_EQ(renderer.getBufferPairCount(), 1u);

    for (int frame = 0; frame < 2; ++frame) {
        device->commandBuffer->draws.clear();
        renderer.clearDrawStats();
        renderer.addCommand(quad(0x1000));
        quadTriangles = {quadVerts, quadIndices, 4, 6};
        renderer.addCommand(quad(0x1000));
        renderer.render();

        ASSERT_EQ(draws().size(), 2u);
        EXPECT_NE(draws()[0].vertexBuffer, draws()[1].vertexBuffer);
        EXPECT_NE(draws()[0].indexBuffer, draws()[1].indexBuffer);
        EXPECT_EQ(draws()[1].offset, 0u);
        EXPECT_EQ(renderer.getCurrentBufferPair(), 1);
        EXPECT_EQ(renderer.getDrawnBatches(), 2u);
        EXPECT_EQ(renderer.getDrawnVertices(), static_cast<unsigned>(quadsPerPair * 6 + 6));
        renderer.endFrame();
        EXPECT_EQ(renderer.getCurrentBufferPair(), 0);
        quadTriangles = {manyVerts, manyIndices, Renderer::VBO_SIZE, quadsPerPair * 6};
    }
    // The second frame reused the pair the first one made.
    EXPECT_EQ(renderer.getBufferPairCount(), 2u);
    EXPECT_EQ(device->buffersMade, 4);
}

TEST_F(RendererTest, TheBatchTableGrowsWhenAFlushNeedsMoreBatches)
{
    for (int i = 0; i < 600; ++i)
        renderer.addCommand(quad(i % 2 == 0 ? 0x1000 : 0x2000));
    renderer.render();
    EXPECT_EQ(draws().size(), 600u);
    EXPECT_EQ(renderer.getBatchCapacity(), 700);
    EXPECT_EQ(draws()[599].offset, 599u * 6u * 2u);
}

TEST_F(RendererTest, EmptyTrianglesJoinTheBatchWithoutExtraDraws)
{
    renderer.addCommand(quad(0x1000));
    quadTriangles = {nullptr, nullptr, 0, 0};
    renderer.addCommand(quad(0x1000));
    renderer.render();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 6u);
}

TEST_F(RendererTest, WithoutBuffersNothingIsDrawnAndNothingBreaks)
{
    Renderer bare;
    device->failBuffers = true;
    bare.init();
    EXPECT_EQ(bare.getBufferPairCount(), 0u);
    bare.addCommand(quad(0x1000));
    bare.render();
    bare.endFrame();
    EXPECT_EQ(bare.getDrawnBatches(), 0u);
}

// --- visibility ---

// A 480 x 320 window whose design area is cropped to a visible band (COVER), drawn by the
// running scene's default camera with the 2D projection.
class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = test::TestGLView::create(960, 480);
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::COVER);
        Director* director = Director::getInstance();
        director->setGLView(view);
        director->setProjection(Director::Projection::_2D);
        director->setRunningScene(Scene::create());
        camera = Camera::getDefaultCamera();
        ASSERT_NE(camera, nullptr);
        Camera::setVisitingCamera(camera);
    }

    void TearDown() override
    {
        Camera::setVisitingCamera(nullptr);
        Director* director = Director::getInstance();
        director->setRunningScene(nullptr);
        director->setProjection(Director::Projection::_3D);
        director->setGLView(nullptr);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A 100 x 100 node whose centre is at (x, y).
    bool visibleAt(float x, float y, float scale = 1.0f) const
    {
        Mat4 transform;
        Mat4::createTranslation(x, y, 0, &transform);
        Mat4 scaling;
        Mat4::createScale(scale, scale, 1, &scaling);
        transform.multiply(scaling);
        Mat4 toCorner;
        Mat4::createTranslation(-50, -50, 0, &toCorner);
        transform.multiply(toCorner);
        return renderer->checkVisibility(transform, Size(100, 100));
    }

    test::TestGLView* view = nullptr;
    Camera* camera = nullptr;
    Renderer* renderer = Director::getInstance()->getRenderer();
};

TEST_F(VisibilityTest, ContentIsDrawnWhileItsExtentsReachTheVisibleArea)
{
    const Rect visible(Director::getInstance()->getVisibleOrigin(),
                       Director::getInstance()->getVisibleSize());
    ASSERT_EQ(visible, Rect(0, 40, 480, 240));
    const float midX = 240, midY = 160;
    const struct {
        const char* side;
        float x, y;  // the centre at 0 points outside
        float dx, dy;
    } sides[] = {
        {"left", visible.getMinX(), midY, -1, 0},
        {"right", visible.getMaxX(), midY, 1, 0},
        {"bottom", midX, visible.getMinY(), 0, -1},
        {"top", midX, visible.getMaxY(), 0, 1},
    };
    for (const auto& s : sides) {
        EXPECT_TRUE(visibleAt(s.x + s.dx * 49, s.y + s.dy * 49)) << s.side;
        EXPECT_FALSE(visibleAt(s.x + s.dx * 51, s.y + s.dy * 51)) << s.side;
        // Scaled content reaches further.
        EXPECT_TRUE(visibleAt(s.x + s.dx * 99, s.y + s.dy * 99, 2.0f)) << s.side;
    }
}

TEST_F(VisibilityTest, OnlyTheDefaultCameraCulls)
{
    Camera* other = Camera::create();
    Camera::setVisitingCamera(other);
    EXPECT_TRUE(visibleAt(-1000, -1000));
    Camera::setVisitingCamera(nullptr);
    EXPECT_TRUE(visibleAt(-1000, -1000));
    Camera::setVisitingCamera(camera);
    EXPECT_FALSE(visibleAt(-1000, -1000));
}

}  // namespace
}  // namespace engine
