// Draws one frame through the director's renderer, the GL backend and the view's drawable,
// and reads it back: the left half red, the top-right quarter green over a blue clear.
#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Mat4.h"
#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace engine::test {

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 32;

// A colour program of the test's own. Program reflection is not there yet, so the design
// rectangle's projection is written into the vertex stage instead of a uniform, and the
// attributes take fixed indices.
inline backend::ProgramState* makeColorProgramState()
{
    static const char* vertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main()
{
    gl_Position = vec4(a_position.x / 32.0 - 1.0, a_position.y / 16.0 - 1.0, 0.0, 1.0);
    v_color = a_color;
}
)";
    static const char* fragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";
    static_assert(kFrameWidth == 64 && kFrameHeight == 32, "the vertex stage's projection");
    backend::Program* program = backend::Device::getInstance()->newProgram(vertex, fragment);
    if (program == nullptr)
        return nullptr;
    // Counted as a built-in kind so that commands of one texture and blend batch together.
    program->setProgramType(backend::ProgramType::POSITION_COLOR);
    auto* state = new backend::ProgramState(program);
    program->release();
    auto& layout = *state->getVertexLayout();
    layout.setAttribute("a_position", 0, backend::VertexFormat::FLOAT3, 0, false);
    layout.setAttribute("a_color", 1, backend::VertexFormat::UBYTE4, 12, true);
    layout.setStride(sizeof(V3F_C4B_T2F));
    return state;
}

struct ColorQuad {
    V3F_C4B_T2F verts[4];
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};

    // Corners top-left, bottom-left, top-right, bottom-right, in design points (y up).
    ColorQuad(float left, float bottom, float right, float top, Color4B color)
    {
        const float xs[] = {left, left, right, right};
        const float ys[] = {top, bottom, top, bottom};
        for (int i = 0; i < 4; ++i)
            verts[i] = {Vec3(xs[i], ys[i], 0), color, {}};
    }
};

// The view must be the director's; the frame goes through the whole chain.
inline Frame drawTestFrame(GLViewImpl* view)
{
    Director* director = Director::getInstance();
    director->setGLView(view);
    backend::ProgramState* state = makeColorProgramState();
    if (state == nullptr)
        return {};

    ColorQuad red(0, 0, kFrameWidth / 2.0f, kFrameHeight, Color4B(255, 0, 0, 255));
    // Drawn at the origin and moved by its model-view, which batching applies on the CPU.
    ColorQuad green(0, 0, kFrameWidth / 2.0f, kFrameHeight / 2.0f, Color4B(0, 255, 0, 255));
    Mat4 toTopRight;
    Mat4::createTranslation(kFrameWidth / 2.0f, kFrameHeight / 2.0f, 0, &toTopRight);
    TrianglesCommand redCommand;
    TrianglesCommand greenCommand;
    redCommand.getPipelineDescriptor().programState = state;
    redCommand.init(0.0f, nullptr, BlendFunc::DISABLE, {red.verts, red.indices, 4, 6},
                    Mat4::IDENTITY, 0);
    greenCommand.getPipelineDescriptor().programState = state;
    greenCommand.init(0.0f, nullptr, BlendFunc::DISABLE, {green.verts, green.indices, 4, 6},
                      toTopRight, 0);
    Frame frame = drawDirectorFrame(view, Color4F(0, 0, 1, 1), [&](Renderer* renderer) {
        renderer->addCommand(&redCommand);
        renderer->addCommand(&greenCommand);
    });
    state->release();
    return frame;
}

}  // namespace engine::test
