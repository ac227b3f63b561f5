/*
 * Exercises the GL render pipeline from two sides: the key and cache that map a pipeline
 * descriptor and a render pass to a state, and the pixels a draw with such a state leaves behind.
 * The key tests call update or buildKey directly and compare pointers, cache sizes or raw key
 * words. The drawing tests open a frame and a pass, draw a quad and read the drawable back before
 * the frame ends. Steps within a test share one pipeline, so an entry cached by an earlier step is
 * still there for a later one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/renderer/gl/PipelineStateGL.h"
#include "engine/renderer/gl/RenderPipelineGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using namespace engine::backend;

class RenderPipelineGLTest : public GLTestFixture {
protected:
    // The cast is unchecked, so it relies on the fixture having created the GL backend's pipeline.
    RenderPipelineGL* glPipeline() { return static_cast<RenderPipelineGL*>(pipeline); }

    // Colour is weighted by source alpha, but alpha itself uses ONE, so an opaque target stays
    // opaque: source alpha 0.5 over 1 gives 0.5 + 1 * (1 - 0.5) = 1.
    static BlendDescriptor alphaBlend()
    {
        BlendDescriptor blend;
        blend.blendEnabled = true;
        blend.sourceRGBBlendFactor = BlendFactor::SRC_ALPHA;
        blend.destinationRGBBlendFactor = BlendFactor::ONE_MINUS_SRC_ALPHA;
        blend.sourceAlphaBlendFactor = BlendFactor::ONE;
        blend.destinationAlphaBlendFactor = BlendFactor::ONE_MINUS_SRC_ALPHA;
        return blend;
    }

    // Assembles four key bytes with the lowest first. The top byte is cast before its shift
    // because a value of 0x80 or more moved up by 24 would reach the sign bit of int.
    static uint32_t read32(const RenderPipelineGL::Key& key, std::size_t at)
    {
        return key[at] | key[at + 1] << 8 | key[at + 2] << 16 | static_cast<uint32_t>(key[at + 3]) << 24;
    }
};

TEST_F(RenderPipelineGLTest, EqualKeysShareOneEntryAndABlendFactorMakesAnother)
{
    ProgramState* state = colorProgramState();
    ProgramState* twin = colorProgramState();  // same sources, own program and layout
    const RenderPassDescriptor pass;
    PipelineDescriptor descriptor;
    descriptor.programState = state;
    descriptor.blendDescriptor = alphaBlend();
    pipeline->update(descriptor, pass);
    PipelineStateGL* first = glPipeline()->getPipelineState();
    ASSERT_NE(first, nullptr);
    // Only the program state pointer changes here. Getting the same entry back shows that the
    // lookup goes by content and not by the address of the state, program or layout.
    descriptor.programState = twin;
    pipeline->update(descriptor, pass);
    EXPECT_EQ(glPipeline()->getPipelineState(), first);
    EXPECT_EQ(glPipeline()->getCacheSize(), 1u);

    // Blending stays enabled and one factor moves from ONE_MINUS_SRC_ALPHA to ZERO, the smallest
    // difference that must still produce a separate entry.
    descriptor.blendDescriptor.destinationAlphaBlendFactor = BlendFactor::ZERO;
    pipeline->update(descriptor, pass);
    EXPECT_EQ(glPipeline()->getCacheSize(), 2u);
    EXPECT_NE(glPipeline()->getPipelineState(), first);
}

TEST_F(RenderPipelineGLTest, KeyHoldsLayoutShapeAndAttachmentFormatsOnly)
{
    ProgramState* state = colorProgramState();
    PipelineDescriptor descriptor;
    descriptor.programState = state;
    RenderPassDescriptor drawable;
    RenderPipelineGL::Key key;
    ASSERT_TRUE(RenderPipelineGL::buildKey(descriptor, drawable, key));
    // a_color (FLOAT4 at 8) then a_position (FLOAT2 at 0), stride 24.
    EXPECT_EQ(read32(key, 16), (24u << 16) | (8u << 6) | (0u << 1));
    // Each attribute word carries the stride from bit 16, the offset from bit 6 and a format code
    // from bit 1. Here that is 0x180000 for stride 24, nothing for offset 0 and 4 for FLOAT2, so
    // 0x180004; the FLOAT4 word before it is 0x180200.
    EXPECT_EQ(read32(key, 20), (24u << 16) | (0u << 6) | (2u << 1));
    // With two attributes in the layout, the word after them must be zero, otherwise leftover
    // bytes would make equal descriptors compare as different.
    EXPECT_EQ(read32(key, 24), 0u);
    EXPECT_EQ(read32(key, 144), 0u);            // the drawable: AUTO
    EXPECT_EQ(read32(key, 148), 0xffffffffu);  // no depth
    EXPECT_EQ(read32(key, 152), 0xffffffffu);  // no stencil

    // Other names and indices with the same shape give the same key.
    ProgramState* renamed = colorProgramState();
    auto& layout = *renamed->getVertexLayout();
    // The layout is a reference into the state, and assigning an empty one drops the old
    // attributes and stride. Without this the new names would be added beside a_color and
    // a_position. The FLOAT4 name again sorts before the FLOAT2 name, although its index is now
    // the larger one.
    layout = VertexLayout();
    layout.setAttribute("b_one", 5, VertexFormat::FLOAT4, 8, false);
    layout.setAttribute("b_two", 3, VertexFormat::FLOAT2, 0, false);
    layout.setStride(24);
    descriptor.programState = renamed;
    RenderPipelineGL::Key renamedKey;
    ASSERT_TRUE(RenderPipelineGL::buildKey(descriptor, drawable, renamedKey));
    EXPECT_EQ(renamedKey, key);

    TextureDescriptor target;
    target.textureUsage = TextureUsage::RENDER_TARGET;
    target.width = target.height = 4;
    RenderPassDescriptor intoTexture;
    intoTexture.colorAttachmentsTexture = keep(device->newTexture(target));
    // Only the stencil test is switched on and no depth or stencil texture is given, yet both the
    // depth and the stencil word are expected to change from 0xffffffff to 24.
    intoTexture.stencilTestEnabled = true;
    ASSERT_TRUE(RenderPipelineGL::buildKey(descriptor, intoTexture, renamedKey));
    EXPECT_EQ(read32(renamedKey, 144), 2u);   // RGBA8888
    EXPECT_EQ(read32(renamedKey, 148), 24u);  // default depth-stencil
    EXPECT_EQ(read32(renamedKey, 152), 24u);
}

TEST_F(RenderPipelineGLTest, BlendAndColourMaskApplyToTheDraw)
{
    struct Case {
        const char* name;
        BlendDescriptor blend;
        Pixel expected;  // green at half alpha over opaque red
    };
    // The mask lets red and green through and blending stays off. The quad therefore replaces red
    // with 0 and green with 255, while alpha keeps the 255 of the clear instead of becoming 128.
    BlendDescriptor redOnly;
    redOnly.writeMask = ColorWriteMask::RED | ColorWriteMask::GREEN;
    // The source is (0, 1, 0, 0.5) and the target (1, 0, 0, 1). With alphaBlend red becomes 0 *
    // 0.5 + 1 * 0.5 and green 1 * 0.5 + 0 * 0.5, both about 127.5, which is why the comparison
    // below allows a difference of 1.
    const Case cases[] = {
        {"no blending replaces", BlendDescriptor(), {0, 255, 0, 128}},
        {"straight alpha mixes", alphaBlend(), {127, 128, 0, 255}},
        {"red and green channels only", redOnly, {0, 255, 0, 255}},
    };
    device->resizeDrawable(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears again, so it blends over fresh opaque red and not over the result of
        // the case before.
        commandBuffer->beginFrame();
        const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
        commandBuffer->beginRenderPass(pass);
        draw(pass, colorProgramState(), colorQuad(-1, -1, 1, 1, {0, 1, 0, 0.5f}), c.blend);
        const Pixel got = readDrawable().at(2, 2);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << i;
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
    }
}

TEST_F(RenderPipelineGLTest, PaddedUniformsAreRepackedForGL)
{
    // vec3 u_v[2] at 0 (16-byte elements), mat3 u_m at 32 (16-byte columns).
    const char* fragment = R"(
precision mediump float;
uniform vec3 u_v[2];
uniform mat3 u_m;
void main() { gl_FragColor = vec4(u_m * u_v[1], 1.0); }
)";
    // The reflection is written out by hand: u_v has 2 elements in 32 bytes from offset 0, and u_m
    // has three 16-byte columns, 48 bytes, from offset 32. GL expects tightly packed vec3 values,
    // so passing the padded bytes on unchanged would make u_v[1] start with padding, followed by
    // 0.2 and 0.4.
    auto* program = keep(new ReflectedProgramGL(
        kColorVertexShader, fragment,
        {{"u_v", ShaderStage::FRAGMENT, 0, 2, 32, true, false},
         {"u_m", ShaderStage::FRAGMENT, 32, 1, 48, true, true}}));
    auto* state = keep(new ProgramState(program));
    auto& layout = *state->getVertexLayout();
    layout.setAttribute("a_position", 0, VertexFormat::FLOAT2, 0, false);
    layout.setAttribute("a_color", 1, VertexFormat::FLOAT4, 8, false);
    layout.setStride(sizeof(ColorVertex));
    // The caller supplies tight floats, three per element. The nines in the unused first element
    // would saturate the colour if the shader were given values from the wrong element.
    const float vectors[6] = {9, 9, 9, 0.2f, 0.4f, 0.6f};
    // The product r * (0, 0, 1) + g * (0, 1, 0) + b * (1, 0, 0) is (b, g, r), so (0.2, 0.4, 0.6)
    // comes out as (0.6, 0.4, 0.2), or 153, 102 and 51 in bytes.
    const float swapRedBlue[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};  // columns
    state->setUniform(program->getUniformLocation("u_v"), vectors, sizeof vectors);
    state->setUniform(program->getUniformLocation("u_m"), swapRedBlue, sizeof swapRedBlue);

    device->resizeDrawable(4, 4);
    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(0, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    draw(pass, state, colorQuad(-1, -1, 1, 1, {0, 0, 0, 1}));
    const Pixel got = readDrawable().at(1, 1);
    commandBuffer->endFrame();
    EXPECT_NEAR(got[0], 153, 1);
    EXPECT_NEAR(got[1], 102, 1);
    EXPECT_NEAR(got[2], 51, 1);
}

// Entries of one shader pair share its GL program, whose uniforms keep their last values:
// a value sent once is not sent again, so every change, and every switch of entry, has to
// reach the program.
TEST_F(RenderPipelineGLTest, UniformChangesReachTheProgramTheEntriesShare)
{
    const char* tinted = R"(
precision mediump float;
varying vec4 v_fragmentColor;
uniform vec4 u_tint;
void main() { gl_FragColor = u_tint; }
)";
    auto* program = keep(device->newProgram(kColorVertexShader, tinted));
    auto* state = keep(new ProgramState(program));
    auto& layout = *state->getVertexLayout();
    layout.setAttribute("a_position", program->getAttributeLocation("a_position"),
                        VertexFormat::FLOAT2, 0, false);
    layout.setAttribute("a_color", program->getAttributeLocation("a_color"),
                        VertexFormat::FLOAT4, 8, false);
    layout.setStride(sizeof(ColorVertex));
    const UniformLocation tint = program->getUniformLocation("u_tint");
    struct Step {
        std::array<float, 4> tint;
        bool blended;
        Pixel expected;
    };
    // The tints are opaque, so blending gives the same colour as replacing and the flag only
    // selects the entry. A wrong pixel therefore means that a stale uniform was used.
    const Step steps[] = {
        {{1, 0, 0, 1}, false, {255, 0, 0, 255}},
        {{0, 1, 0, 1}, false, {0, 255, 0, 255}},
        {{0, 1, 0, 1}, false, {0, 255, 0, 255}},  // unchanged: nothing sent
        {{0, 0, 1, 1}, true, {0, 0, 255, 255}},   // the other entry
        {{1, 0, 0, 1}, true, {255, 0, 0, 255}},
        {{1, 0, 0, 1}, false, {255, 0, 0, 255}},  // back, with the value the other entry set
        {{0, 0, 1, 1}, false, {0, 0, 255, 255}},
    };
    device->resizeDrawable(4, 4);
    GLuint programs[2] = {0, 0};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "tint " << step.tint[0] << step.tint[1]
                                        << step.tint[2] << " blended " << step.blended);
        state->setUniform(tint, step.tint.data(), sizeof(float) * 4);
        commandBuffer->beginFrame();
        const RenderPassDescriptor pass = clearPass(0, 0, 0, 1);
        commandBuffer->beginRenderPass(pass);
        draw(pass, state, colorQuad(-1, -1, 1, 1, {1, 1, 1, 1}),
             step.blended ? alphaBlend() : BlendDescriptor());
        // Read after the draw, because drawing is what selects the entry. Each slot keeps the
        // program last seen for its blend setting, to be compared once the loop is over.
        programs[step.blended ? 1 : 0] = glPipeline()->getPipelineState()->getProgram();
        EXPECT_EQ(readDrawable().at(2, 2), step.expected);
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
    }
    // Seven draws with two blend settings must leave two entries, both pointing at the one linked
    // program.
    EXPECT_EQ(glPipeline()->getCacheSize(), 2u);
    EXPECT_EQ(programs[0], programs[1]);
    EXPECT_EQ(programs[0], static_cast<ProgramGL*>(program)->getLinkedProgram());
}

TEST_F(RenderPipelineGLTest, StagesThatDoNotLinkLeaveNoStateAndDrawNothing)
{
    // This stage is valid by itself, but it reads a varying that the vertex stage does not supply,
    // so the failure comes at linking and not at compiling.
    const char* mismatched = R"(
precision mediump float;
varying vec3 v_missing;
void main() { gl_FragColor = vec4(v_missing, 1.0); }
)";
    auto* program = keep(device->newProgram(kColorVertexShader, mismatched));
    auto* state = keep(new ProgramState(program));
    state->getVertexLayout()->setAttribute("a_position", 0, VertexFormat::FLOAT2, 0, false);
    state->getVertexLayout()->setStride(sizeof(ColorVertex));
    device->resizeDrawable(4, 4);
    commandBuffer->beginFrame();
    const RenderPassDescriptor pass = clearPass(1, 0, 0, 1);
    commandBuffer->beginRenderPass(pass);
    draw(pass, state, colorQuad(-1, -1, 1, 1, {0, 1, 0, 1}));
    EXPECT_EQ(glPipeline()->getPipelineState(), nullptr);
    // A failed link leaves nothing in the cache, not even an empty entry.
    EXPECT_EQ(glPipeline()->getCacheSize(), 0u);
    // All 4 * 4 = 16 pixels still hold the red of the clear, so no part of the green quad was
    // drawn.
    EXPECT_EQ(readDrawable().count({255, 0, 0, 255}), 16);
    commandBuffer->endFrame();
}

}  // namespace
}  // namespace engine::test
