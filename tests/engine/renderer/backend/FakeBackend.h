// Backend objects that keep everything on the CPU, so the renderer's vocabulary can be
// checked without a graphics context.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/Texture2DBackend.h"

namespace engine::backend::test {

// Storage is a zero-filled vector of the requested size, and the offset and size of the latest
// write are kept so that tests can see where an update landed.
class FakeBuffer : public Buffer {
public:
    FakeBuffer(std::size_t size, BufferType type, BufferUsage usage)
        : Buffer(size, type, usage), bytes(size, 0)
    {
    }
    // Goes through updateSubData() at offset 0, so it also resets lastOffset; bytes beyond `size`
    // keep their earlier contents.
    void updateData(void* data, std::size_t size) override { updateSubData(data, 0, size); }
    void updateSubData(void* data, std::size_t offset, std::size_t size) override
    {
        lastOffset = offset;
        lastSize = size;
        // Writing past the end here would hide the caller's fault, so the copy is unchecked
        // and ASan reports it.
        std::memcpy(bytes.data() + offset, data, size);
    }

    std::vector<char> bytes;
    std::size_t lastOffset = 0;
    std::size_t lastSize = 0;
};

// Keeps only what the base class takes from the descriptor. Uploads are discarded, so tests can
// check descriptors and reference counts but not pixels.
class FakeTexture : public Texture2DBackend {
public:
    explicit FakeTexture(const TextureDescriptor& descriptor = {}) : Texture2DBackend(descriptor)
    {
    }
    void updateSamplerDescriptor(const SamplerDescriptor&) override {}
    // The callback is not called, so code that waits for it gets no answer from this fake.
    void getBytes(std::size_t, std::size_t, std::size_t, std::size_t, bool,
                  BytesCallback) override
    {
    }
    void generateMipmaps() override {}
    void updateData(uint8_t*, std::size_t, std::size_t, std::size_t) override {}
    void updateCompressedData(uint8_t*, std::size_t, std::size_t, std::size_t,
                              std::size_t) override
    {
    }
    void updateSubData(std::size_t, std::size_t, std::size_t, std::size_t, std::size_t,
                       uint8_t*) override
    {
    }
    void updateCompressedSubData(std::size_t, std::size_t, std::size_t, std::size_t,
                                 std::size_t, std::size_t, uint8_t*) override
    {
    }
};

class FakeDepthStencilState : public DepthStencilState {
public:
    explicit FakeDepthStencilState(const DepthStencilDescriptor& d) : DepthStencilState(d) {}
};

// Uniforms are declared per stage by byte offset; a name may live in both stages.
class FakeProgram : public Program {
public:
    FakeProgram(std::size_t vertexSize, std::size_t fragmentSize)
        : Program("vertex", "fragment"), _sizes{vertexSize, fragmentSize}
    {
    }

    // The location doubles as the byte offset in the stage's buffer. The info is filed twice, by
    // name for getUniformLocation() and by offset for getUniformInfo(): a vertex uniform at 64 is
    // found under its name in _infos[0] and under 64 in _byOffset[0]. Two names at one offset
    // share the second table's entry, where the later one wins.
    void addUniform(ShaderStage stage, const std::string& name, UniformInfo info)
    {
        const int index = stage == ShaderStage::VERTEX ? 0 : 1;
        info.bufferOffset = static_cast<uint32_t>(info.location);
        _infos[index][name] = info;
        _byOffset[index][info.location] = info;
    }

    UniformLocation getUniformLocation(const std::string& name) const override
    {
        // A stage without the name keeps the location's default value, and a negative value counts
        // as absent. The test is for below zero because 0 is a real offset.
        UniformLocation location;
        for (int stage = 0; stage < 2; ++stage) {
            auto it = _infos[stage].find(name);
            if (it != _infos[stage].end())
                location.location[stage] = it->second.location;
        }
        // With a uniform at 64 in the vertex stage and 0 in the fragment stage, neither test
        // matches and both stages are reported. A name in neither stage takes this first branch,
        // so callers must look at the locations as well as the stage.
        if (location.location[0] < 0)
            location.shaderStage = ShaderStage::FRAGMENT;
        else if (location.location[1] < 0)
            location.shaderStage = ShaderStage::VERTEX;
        else
            location.shaderStage = ShaderStage::VERTEX_AND_FRAGMENT;
        return location;
    }
    // Built-in uniforms and attributes are not modelled: this lookup gives a default location and
    // the attribute lookups below give -1, whatever was added by name.
    UniformLocation getUniformLocation(Uniform) const override { return {}; }
    int getAttributeLocation(const std::string&) const override { return -1; }
    int getAttributeLocation(Attribute) const override { return -1; }
    int getMaxVertexLocation() const override { return -1; }
    int getMaxFragmentLocation() const override { return -1; }
    std::unordered_map<std::string, AttributeBindInfo> getActiveAttributes() const override
    {
        return {};
    }
    // Returns the sizes given to the constructor, not a sum over the added uniforms, so a test
    // must make them large enough itself.
    std::size_t getUniformBufferSize(ShaderStage stage) const override
    {
        if (stage == ShaderStage::VERTEX)
            return _sizes[0];
        return stage == ShaderStage::FRAGMENT ? _sizes[1] : 0;
    }
    // Matches only the exact start of a uniform. With one at 16, asking for 18 gives a default
    // UniformInfo, the same as for an unknown location.
    UniformInfo getUniformInfo(ShaderStage stage, int location) const override
    {
        const auto& table = _byOffset[stage == ShaderStage::VERTEX ? 0 : 1];
        auto it = table.find(location);
        return it == table.end() ? UniformInfo() : it->second;
    }
    // The reference points into this program, so it must not outlive it, and later addUniform()
    // calls show through it.
    const std::unordered_map<std::string, UniformInfo>& getAllActiveUniformInfo(
        ShaderStage stage) const override
    {
        return _infos[stage == ShaderStage::VERTEX ? 0 : 1];
    }

private:
    std::size_t _sizes[2];
    std::unordered_map<std::string, UniformInfo> _infos[2];
    std::map<int, UniformInfo> _byOffset[2];
};

// Makes working fakes for buffers, textures and depth-stencil states, each a new object for the
// caller to release. The other factories return null, so code that needs pipelines or command
// buffers cannot run on this device.
class FakeDevice : public Device {
public:
    CommandBuffer* newCommandBuffer() override { return nullptr; }
    Buffer* newBuffer(std::size_t size, BufferType type, BufferUsage usage) override
    {
        // Read on each call, so a test can let some allocations succeed and then make the next one
        // fail.
        if (failBuffers)
            return nullptr;
        return new FakeBuffer(size, type, usage);
    }
    TextureBackend* newTexture(const TextureDescriptor& descriptor) override
    {
        return new FakeTexture(descriptor);
    }
    DepthStencilState* createDepthStencilState(const DepthStencilDescriptor& d) override
    {
        return new FakeDepthStencilState(d);
    }
    RenderPipeline* newRenderPipeline() override { return nullptr; }
    void setFrameBufferOnly(bool) override {}
    Program* newProgram(const std::string&, const std::string&) override { return nullptr; }
    ShaderModule* newShaderModule(ShaderStage, const std::string&) override { return nullptr; }

    // The device describes itself with `info` from now on; it takes ownership.
    void setDeviceInfo(DeviceInfo* info)
    {
        // The old info is deleted before the new pointer is stored, so the argument must come from
        // new and must not be the object already held.
        delete _deviceInfo;
        _deviceInfo = info;
    }

    bool failBuffers = false;
};

// A uniform of `count` elements taking `size` bytes at byte `offset`.
inline UniformInfo uniformAt(int offset, uint32_t size, int count = 1,
                             UniformBaseType type = UniformBaseType::FLOAT,
                             bool needConvert = false, bool isMatrix = false)
{
    // The offset goes into `location`; bufferOffset is filled in later by addUniform(). The size
    // covers the whole uniform with padding, so two padded vec3 elements are passed as 32, not 12
    // or 16. The array flag is set even for a count of 1.
    UniformInfo info;
    info.count = count;
    info.location = offset;
    info.type = static_cast<uint32_t>(type);
    info.isArray = true;
    info.size = size;
    info.isMatrix = isMatrix;
    info.needConvert = needConvert;
    return info;
}

}  // namespace engine::backend::test
