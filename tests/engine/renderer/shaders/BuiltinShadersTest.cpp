#include "engine/renderer/shaders/BuiltinShaders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/renderer/ProgramCache.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using backend::Program;
using backend::ProgramCache;
using backend::ProgramState;
using backend::ProgramType;
using backend::TextureBackend;
using backend::VertexFormat;

// Drawn with the built-in programs themselves, into a small drawable that is read back.
class BuiltinShadersTest : public GLTestFixture {
protected:
    struct Vertex {
        float x, y, z, w;
        float u, v;
        float r, g, b, a;
    };
    using Colour = std::array<float, 4>;

    void TearDown() override
    {
        ProgramCache::destroyInstance();
        GLTestFixture::TearDown();
    }

    ProgramState* stateFor(ProgramType type)
    {
        Program* program = Program::getBuiltinProgram(type);
        auto* state = keep(new ProgramState(program));
        auto& layout = *state->getVertexLayout();
        layout.setAttribute("a_position", program->getAttributeLocation("a_position"),
                            VertexFormat::FLOAT4, 0, false);
        layout.setAttribute("a_texCoord", program->getAttributeLocation("a_texCoord"),
                            VertexFormat::FLOAT2, 16, false);
        layout.setAttribute("a_color", program->getAttributeLocation("a_color"),
                            VertexFormat::FLOAT4, 24, false);
        layout.setStride(sizeof(Vertex));
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        set(state, "u_MVPMatrix", identity);
        return state;
    }

    template <typename T>
    static void set(ProgramState* state, const char* name, const T& value)
    {
        state->setUniform(state->getUniformLocation(name), &value, sizeof value);
    }

    // One row of RGBA texels, sampled nearest.
    TextureBackend* row(const std::vector<uint8_t>& texels)
    {
        backend::TextureDescriptor descriptor;
        descriptor.width = static_cast<uint32_t>(texels.size() / 4);
        descriptor.height = 1;
        descriptor.samplerDescriptor.minFilter = backend::SamplerFilter::NEAREST;
        descriptor.samplerDescriptor.magFilter = backend::SamplerFilter::NEAREST;
        TextureBackend* texture = keep(device->newTexture(descriptor));
        static_cast<backend::Texture2DBackend*>(texture)->updateData(
            const_cast<uint8_t*>(texels.data()), descriptor.width, 1, 0);
        return texture;
    }

    // The whole target, u across and every vertex with the same colour.
    static std::vector<Vertex> fullQuad(const Colour& c)
    {
        return quad<Vertex>(-1, -1, 1, 1, [&c](float x, float y, float u, float v) {
            return Vertex{x, y, 0, 1, u, v, c[0], c[1], c[2], c[3]};
        });
    }

    // Draws over a cleared target of the given size and reads it back.
    Image render(ProgramState* state, const std::vector<Vertex>& vertices, int width,
                 int height = 1, const Colour& clear = {0, 0, 1, 1})
    {
        device->resizeDrawable(width, height);
        commandBuffer->beginFrame();
        const backend::RenderPassDescriptor pass =
            clearPass(clear[0], clear[1], clear[2], clear[3]);
        commandBuffer->beginRenderPass(pass);
        draw(pass, state, vertices);
        Image image = readDrawable();
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
        return image;
    }
};

void expectNear(const Pixel& actual, const Pixel& expected, int tolerance = 2)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
            << "channel " << i << ": " << int(actual[i]) << " vs " << int(expected[i]);
}

constexpr Pixel kCleared = {0, 0, 255, 255};

// A texel whose alpha equals the threshold is discarded, one above it is drawn.
TEST_F(BuiltinShadersTest, AlphaThresholdDiscardsAtAndBelowTheThreshold)
{
    struct Case {
        uint8_t alpha;
        float threshold;
        bool drawn;
    };
    const Case cases[] = {
        {255, 1.0f, false}, {0, 0.0f, false},   {255, 0.99f, true},
        {128, 0.5f, true},  {128, 0.51f, false}, {64, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.alpha) << " against " << c.threshold);
        ProgramState* state = stateFor(ProgramType::POSITION_TEXTURE_COLOR_ALPHA_THRESHOLD);
        state->setTexture(state->getUniformLocation("u_texture"), 0,
                          row({200, 100, 50, c.alpha}));
        set(state, "u_alpha_value", c.threshold);
        const Pixel pixel = render(state, fullQuad({1, 1, 1, 1}), 2).at(1, 0);
        expectNear(pixel, c.drawn ? Pixel{200, 100, 50, c.alpha} : kCleared);
    }
}

// The glyph edge sits at distance 0.5 and is smoothed over 0.46 .. 0.54.
TEST_F(BuiltinShadersTest, DistanceFieldTextFadesAroundItsEdge)
{
    ProgramState* state = stateFor(ProgramType::LABEL_DISTANCE_FIELD);
    const std::vector<uint8_t> distances = {0, 117, 128, 138, 255};
    std::vector<uint8_t> texels;
    for (uint8_t d : distances)
        texels.insert(texels.end(), {0, 0, 0, d});
    state->setTexture(state->getUniformLocation("u_texture"), 0, row(texels));
    const float textColour[4] = {1.0f, 0.5f, 0.0f, 0.8f};
    set(state, "u_textColor", textColour);
    const Image image = render(state, fullQuad({1, 1, 1, 1}), 5);
    // smoothstep(0.46, 0.54, 128 / 255) is 0.537.
    const uint8_t alphas[] = {0, 0, 110, 204, 204};
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        expectNear(image.at(x, 0), {255, 128, 0, alphas[x]});
    }
}

// Positions reach the fragment stage untransformed: a matrix that places the quad from z
// and w lets every fragment see one exact position at distance d from the centre.
TEST_F(BuiltinShadersTest, RadialGradientReachesTheEndColourAtTheRadius)
{
    struct Case {
        float d;
        Pixel colour;
    };
    const Case cases[] = {
        {0.25f, {255, 0, 0, 255}},   // inside the expanded start
        {0.75f, {128, 128, 0, 128}}, // half way from 0.5 to 1
        {1.0f, {0, 255, 0, 0}},      // exactly the end colour
        {1.5f, {0, 0, 0, 0}},        // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        ProgramState* state = stateFor(ProgramType::RADIAL_GRADIENT);
        // clip = (z, w, 0, x / d): x is d for every vertex.
        const float matrix[16] = {0, 0, 0, 1 / c.d, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        set(state, "u_MVPMatrix", matrix);
        const float start[4] = {1, 0, 0, 1};
        const float end[4] = {0, 1, 0, 0};
        const float centre[2] = {0, 0};
        set(state, "u_startColor", start);
        set(state, "u_endColor", end);
        set(state, "u_center", centre);
        set(state, "u_radius", 1.0f);
        set(state, "u_expand", 0.5f);
        const auto vertices = quad<Vertex>(-1, -1, 1, 1, [&c](float x, float y, float, float) {
            return Vertex{c.d, 0, x, y, 0, 0, 1, 1, 1, 1};
        });
        expectNear(render(state, vertices, 2, 2).at(1, 1), c.colour);
    }
}

// The atlas holds the glyph in alpha and the outlined glyph in red.
TEST_F(BuiltinShadersTest, LabelEffectsDrawTextOutlineAndShadow)
{
    struct Case {
        int32_t type;
        Pixel colour;
    };
    // Font alpha 128 / 255, outline 1: the outline ring keeps what the glyph leaves.
    const Case cases[] = {
        {0, {255, 0, 0, 128}},
        {1, {0, 0, 255, 127}},
        {2, {0, 0, 255, 255}},
        {7, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ProgramState* state = stateFor(ProgramType::LABEL_EFFECTS);
        state->setTexture(state->getBuiltinUniformLocation(backend::Uniform::TEXTURE), 0,
                          row({255, 0, 0, 128}));
        const float text[4] = {1, 0, 0, 1};
        const float effect[4] = {0, 0, 1, 1};
        set(state, "u_textColor", text);
        set(state, "u_effectColor", effect);
        state->setUniform(state->getBuiltinUniformLocation(backend::Uniform::EFFECT_TYPE),
                          &c.type, sizeof c.type);
        expectNear(render(state, fullQuad({1, 1, 1, 1}), 1).at(0, 0), c.colour);
    }
}

// Where the texture coordinate does not change across a pixel there is no width to smooth
// over: the edge is then hard instead of undefined.
TEST_F(BuiltinShadersTest, SmoothShapeWithoutDerivativeHasAHardEdge)
{
    struct Case {
        float u;
        Pixel colour;
    };
    const Case cases[] = {{0.5f, {255, 255, 255, 255}}, {1.5f, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        ProgramState* state = stateFor(ProgramType::POSITION_COLOR_TEXCOORD_SMOOTH);
        set(state, "u_alpha", 1.0f);
        const auto vertices = quad<Vertex>(-1, -1, 1, 1, [&c](float x, float y, float, float) {
            return Vertex{x, y, 0, 1, c.u, 0, 1, 1, 1, 1};
        });
        expectNear(render(state, vertices, 2).at(0, 0), c.colour);
    }
}

// Textured programs that derive colour from the texels, each drawn from one texel.
TEST_F(BuiltinShadersTest, TexturedProgramsCombineTexelAndColour)
{
    struct Case {
        const char* what;
        ProgramType type;
        std::vector<uint8_t> texel;
        std::vector<uint8_t> alphaTexel;  // "u_texture1", when the program has one
        Colour colour;
        Pixel expected;
    };
    const Case cases[] = {
        {"texture times colour", ProgramType::POSITION_TEXTURE_COLOR, {200, 100, 50, 255}, {},
         {0.5f, 1, 1, 1}, {100, 100, 50, 255}},
        {"separate alpha", ProgramType::SEPARATE_ALPHA_TEXTURE, {200, 100, 50, 255},
         {128, 0, 0, 255}, {1, 1, 1, 1}, {100, 50, 25, 128}},
        {"transparent separate alpha", ProgramType::SEPARATE_ALPHA_TEXTURE,
         {200, 100, 50, 255}, {0, 0, 0, 255}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"gray scale", ProgramType::GRAYSCALE_TEXTURE_COLOR, {255, 0, 0, 200}, {},
         {1, 1, 1, 1}, {54, 54, 54, 200}},
        {"plain label", ProgramType::LABEL_PLAIN, {0, 0, 0, 128}, {}, {1, 1, 1, 1},
         {0, 255, 0, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramState* state = stateFor(c.type);
        state->setTexture(state->getUniformLocation("u_texture"), 0, row(c.texel));
        if (!c.alphaTexel.empty())
            state->setTexture(state->getUniformLocation("u_texture1"), 1, row(c.alphaTexel));
        const float text[4] = {0, 1, 0, 0.5f};
        set(state, "u_textColor", text);
        expectNear(render(state, fullQuad(c.colour), 1).at(0, 0), c.expected);
    }
}

}  // namespace
}  // namespace engine::test
