#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Buffer;
class CommandBuffer;
class DepthStencilState;
class DeviceInfo;
class Program;
class RenderPipeline;
class ShaderModule;
class TextureBackend;

// Makes every backend object. There is one device per process; the backend in use installs a
// creator at start-up, and tests install a device of their own.
class Device : public Ref {
public:
    using Creator = Device* (*)();

    // The single device, made through the installed creator on first use; null when there is
    // no creator or it failed.
    static Device* getInstance();
    // Takes over one reference to `device` (which may be null) and drops the current one.
    static void setInstance(Device* device);
    static void setCreator(Creator creator);
    static void destroyInstance();

    // Factories hand one reference to the caller, except createDepthStencilState, whose
    // result is autoreleased.
    virtual CommandBuffer* newCommandBuffer() = 0;
    virtual Buffer* newBuffer(std::size_t size, BufferType type, BufferUsage usage) = 0;
    // Null when the type is neither 2D nor cube.
    virtual TextureBackend* newTexture(const TextureDescriptor& descriptor) = 0;
    virtual DepthStencilState* createDepthStencilState(
        const DepthStencilDescriptor& descriptor) = 0;
    virtual RenderPipeline* newRenderPipeline() = 0;
    // True: the drawable may not be read back.
    virtual void setFrameBufferOnly(bool frameBufferOnly) = 0;
    virtual Program* newProgram(const std::string& vertexShader,
                                const std::string& fragmentShader) = 0;
    virtual ShaderModule* newShaderModule(ShaderStage stage, const std::string& source) = 0;
    // The texture frames are drawn into, where the device keeps one: a new one holds no frame.
    virtual const TextureBackend* getFrameTexture() const { return nullptr; }

    // Null when the device's information could not be gathered.
    DeviceInfo* getDeviceInfo() const { return _deviceInfo; }

protected:
    Device() = default;
    ~Device() override;

    DeviceInfo* _deviceInfo = nullptr;  // owned
};

}  // namespace engine::backend
