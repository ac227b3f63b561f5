// A headless GL ES device for tests that draw and read pixels back. Include it from any test
// folder: everything is inline.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "engine/renderer/backend/TextureBackend.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/TextureGL.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {

// A program with hand-written reflection, for drawing before programs reflect themselves:
// uniforms are given by name with their stage, byte offset (binding for samplers) and size.
class ReflectedProgramGL : public backend::ProgramGL {
public:
    // One uniform of one stage. A uniform used by both stages needs two entries, since the offsets
    // are kept per stage.
    struct Entry {
        std::string name;
        backend::ShaderStage stage;  // VERTEX or FRAGMENT
        int location;
        int count = 1;
        uint32_t size = 0;           // 0 for samplers
        bool needConvert = false;
        bool isMatrix = false;
    };

    ReflectedProgramGL(const std::string& vertex, const std::string& fragment,
                       const std::vector<Entry>& entries)
        : ProgramGL(vertex, fragment)
    {
        for (const Entry& e : entries) {
            backend::UniformInfo info;
            info.count = e.count;
            info.location = e.location;
            info.size = e.size;
            // For a uniform with data the location doubles as its byte offset in the stage's
            // uniform buffer. A sampler has no bytes there, and its location is a binding number,
            // so its offset stays 0.
            info.bufferOffset = e.size ? static_cast<uint32_t>(e.location) : 0;
            info.isArray = e.size != 0;
            info.needConvert = e.needConvert;
            info.isMatrix = e.isMatrix;
            info.type = static_cast<uint32_t>(backend::UniformBaseType::FLOAT);
            const int stage = e.stage == backend::ShaderStage::VERTEX ? 0 : 1;
            _infos[stage][e.name] = info;
            // The buffer must reach the end of its furthest uniform, whatever the order of the
            // entries. With 64 bytes at 0 and 16 bytes at 64 the size becomes 80.
            _sizes[stage] = std::max<std::size_t>(_sizes[stage], e.location + e.size);
        }
    }

    // Looks the name up in both stages and fills in each location found. The stage is VERTEX as
    // soon as the vertex stage has the name, even if the fragment stage has it too; otherwise it
    // is FRAGMENT, also for a name found in neither.
    backend::UniformLocation getUniformLocation(const std::string& name) const override
    {
        backend::UniformLocation location;
        for (int stage = 0; stage < 2; ++stage) {
            auto it = _infos[stage].find(name);
            if (it != _infos[stage].end())
                location.location[stage] = it->second.location;
        }
        location.shaderStage = location.location[0] >= 0 ? backend::ShaderStage::VERTEX
                                                         : backend::ShaderStage::FRAGMENT;
        return location;
    }
    std::size_t getUniformBufferSize(backend::ShaderStage stage) const override
    {
        return stage == backend::ShaderStage::VERTEX     ? _sizes[0]
               : stage == backend::ShaderStage::FRAGMENT ? _sizes[1]
                                                         : 0;
    }
    // Finds a uniform by its byte offset. Samplers are skipped because their binding numbers can
    // equal an offset: a sampler at binding 0 would otherwise be mistaken for the uniform at byte
    // 0. An offset at which no uniform starts gives a default UniformInfo.
    backend::UniformInfo getUniformInfo(backend::ShaderStage stage, int location) const override
    {
        const int s = stage == backend::ShaderStage::VERTEX ? 0 : 1;
        for (const auto& [name, info] : _infos[s])
            if (info.location == location && info.size)
                return info;
        return {};
    }
    // The reference points into this program, so it is good only while the program lives.
    const std::unordered_map<std::string, backend::UniformInfo>& getAllActiveUniformInfo(
        backend::ShaderStage stage) const override
    {
        return _infos[stage == backend::ShaderStage::VERTEX ? 0 : 1];
    }

private:
    // Index 0 is the vertex stage and index 1 the fragment stage, as in UniformLocation::location.
    std::unordered_map<std::string, backend::UniformInfo> _infos[2];
    std::size_t _sizes[2] = {0, 0};
};

// Made once per test suite and destroyed after it; each test gets a fresh command buffer and
// render pipeline. Coordinates given to the draw helpers are clip space, y up.
class GLTestFixture : public ::testing::Test {
protected:
    // The layout in colorProgramState spells out these offsets: position at byte 0, colour at byte
    // 8, 24 bytes in all. Change both together.
    struct ColorVertex {
        float x, y;
        float r, g, b, a;
    };
    // Matches the layout in textureProgramState: position at byte 0, texture coordinates at byte
    // 8, 16 bytes in all.
    struct TexturedVertex {
        float x, y;
        float u, v;
    };

    static constexpr const char* kColorVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_fragmentColor = a_color; }
)";
    static constexpr const char* kColorFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
void main() { gl_FragColor = v_fragmentColor; }
)";
    static constexpr const char* kTextureVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_texCoord = a_texCoord; }
)";
    static constexpr const char* kTextureFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

    // Only installs the device type; the device itself is first requested in SetUp. The
    // environment variable is set before that and does not override a value set from outside.
    static void SetUpTestSuite()
    {
        // llvmpipe rasterises on the calling thread: the frames are tiny, and test programs
        // run side by side on few cores.
        setenv("LP_NUM_THREADS", "0", 0);
        backend::DeviceGL::install();
    }
    static void TearDownTestSuite()
    {
        backend::Device::destroyInstance();
        PoolManager::destroyInstance();
    }

    // The device is shared by the suite, so its drawable keeps the size that the previous test
    // gave it. If the assertion fails, GoogleTest skips the test body but still runs TearDown,
    // which is why TearDown checks for null.
    void SetUp() override
    {
        device = dynamic_cast<backend::DeviceGL*>(backend::Device::getInstance());
        ASSERT_NE(device, nullptr) << "no headless GL ES 3 context";
        commandBuffer = device->newCommandBuffer();
        pipeline = device->newRenderPipeline();
    }

    void TearDown() override
    {
        // One release for each keep call, in the order of those calls, so a program is released
        // before the state built on it.
        for (Ref* object : _owned)
            object->release();
        _owned.clear();
        if (pipeline)
            pipeline->release();
        if (commandBuffer)
            commandBuffer->release();
        // Drops the autoreleased objects, such as depth-stencil states, so that they do not pile
        // up from test to test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Keeps `object` (one reference) until the test ends.
    template <typename T>
    T* keep(T* object)
    {
        if (object)
            _owned.push_back(object);
        return object;
    }

    Image readDrawable() const { return readTexture(device->getDrawableTexture()); }

    static Image readTexture(backend::TextureBackend* texture, bool topRowFirst = true)
    {
        // The namespace is needed: a plain readTexture would find this member again and recurse
        // without end.
        return test::readTexture(texture, topRowFirst);
    }

    // Asks for a colour clear only; a test that needs depth or stencil cleared sets those fields
    // on the returned copy.
    static backend::RenderPassDescriptor clearPass(float r, float g, float b, float a)
    {
        backend::RenderPassDescriptor pass;
        pass.needClearColor = true;
        pass.clearColorValue[0] = r;
        pass.clearColorValue[1] = g;
        pass.clearColorValue[2] = b;
        pass.clearColorValue[3] = a;
        return pass;
    }

    // Makes a new program and state on each call and keeps both until the test ends. The attribute
    // locations 0 and 1 are fixed here in the order the shader declares them, not asked from the
    // program.
    backend::ProgramState* colorProgramState()
    {
        auto* program = keep(device->newProgram(kColorVertexShader, kColorFragmentShader));
        auto* state = keep(new backend::ProgramState(program));
        auto& layout = *state->getVertexLayout();
        layout.setAttribute("a_position", 0, backend::VertexFormat::FLOAT2, 0, false);
        layout.setAttribute("a_color", 1, backend::VertexFormat::FLOAT4, 8, false);
        layout.setStride(sizeof(ColorVertex));
        return state;
    }

    backend::ProgramState* textureProgramState(backend::TextureBackend* texture)
    {
        // The entry leaves the size at 0, which marks u_texture as a sampler at binding 0. The
        // hand-written entry is what getUniformLocation answers from below.
        auto* program = keep(new ReflectedProgramGL(
            kTextureVertexShader, kTextureFragmentShader,
            {{"u_texture", backend::ShaderStage::FRAGMENT, 0}}));
        auto* state = keep(new backend::ProgramState(program));
        auto& layout = *state->getVertexLayout();
        layout.setAttribute("a_position", 0, backend::VertexFormat::FLOAT2, 0, false);
        layout.setAttribute("a_texCoord", 1, backend::VertexFormat::FLOAT2, 8, false);
        layout.setStride(sizeof(TexturedVertex));
        // The texture is not kept by the fixture, so releasing it remains the caller's job.
        state->setTexture(program->getUniformLocation("u_texture"), 0, texture);
        return state;
    }

    // Two triangles covering the clip-space rectangle (x0, y0) - (x1, y1).
    template <typename Vertex, typename Make>
    static std::vector<Vertex> quad(float x0, float y0, float x1, float y1, Make make)
    {
        // While x0 < x1 and y0 < y1, both triangles run counter-clockwise with y up, so face
        // culling treats them alike; swapping one pair of corners reverses both. The lower edge
        // gets v = 1 and the upper edge v = 0, which puts a texture's first row on top.
        return {make(x0, y0, 0.0f, 1.0f), make(x1, y0, 1.0f, 1.0f), make(x0, y1, 0.0f, 0.0f),
                make(x1, y0, 1.0f, 1.0f), make(x1, y1, 1.0f, 0.0f), make(x0, y1, 0.0f, 0.0f)};
    }

    static std::vector<ColorVertex> colorQuad(float x0, float y0, float x1, float y1,
                                              const std::array<float, 4>& c)
    {
        // The colour is the same at each corner, so the texture coordinates are ignored. Capturing
        // by reference is enough because quad calls the lambda before it returns.
        return quad<ColorVertex>(x0, y0, x1, y1, [&c](float x, float y, float, float) {
            return ColorVertex{x, y, c[0], c[1], c[2], c[3]};
        });
    }

    // The texture's top row (v = 0) at the top of the rectangle.
    static std::vector<TexturedVertex> texturedQuad(float x0, float y0, float x1, float y1)
    {
        return quad<TexturedVertex>(x0, y0, x1, y1, [](float x, float y, float u, float v) {
            return TexturedVertex{x, y, u, v};
        });
    }

    // Draws the vertices as triangles in the open pass.
    template <typename Vertex>
    void draw(const backend::RenderPassDescriptor& pass, backend::ProgramState* state,
              const std::vector<Vertex>& vertices, const backend::BlendDescriptor& blend = {})
    {
        // Each draw gets its own buffer, kept until TearDown, so a later draw in the same frame
        // cannot overwrite vertices used earlier.
        auto* buffer = keep(device->newBuffer(vertices.size() * sizeof(Vertex),
                                              backend::BufferType::VERTEX,
                                              backend::BufferUsage::STATIC));
        buffer->updateData(const_cast<Vertex*>(vertices.data()), vertices.size() * sizeof(Vertex));
        backend::PipelineDescriptor descriptor;
        descriptor.programState = state;
        descriptor.blendDescriptor = blend;
        // The test has a single pipeline object, so it is updated for each draw; a blend setting
        // from the previous draw does not carry over.
        pipeline->update(descriptor, pass);
        commandBuffer->setRenderPipeline(pipeline);
        commandBuffer->setProgramState(state);
        commandBuffer->setVertexBuffer(buffer);
        commandBuffer->drawArrays(backend::PrimitiveType::TRIANGLE, 0, vertices.size());
    }

    // Belongs to the suite and is not released per test, unlike the command buffer and the
    // pipeline below.
    backend::DeviceGL* device = nullptr;
    backend::CommandBuffer* commandBuffer = nullptr;
    backend::RenderPipeline* pipeline = nullptr;

private:
    std::vector<Ref*> _owned;
};

}  // namespace engine::test
