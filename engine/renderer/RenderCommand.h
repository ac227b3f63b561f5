#pragma once

#include <cstdint>

#include "engine/renderer/backend/Types.h"

namespace engine {

class Mat4;
struct BlendFunc;

// A unit of drawing work. Nodes own their commands and queue them by pointer; a command must
// live until the frame it was queued in has been rendered.
class RenderCommand {
public:
    enum class Type : int32_t {
        BASE_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        GROUP_COMMAND = 3,
        TRIANGLES_COMMAND = 5,
        CALLBACK_COMMAND = 6,
        CAPTURE_SCREEN_COMMAND = 7,
    };

    // The node-flag bit that asks for 3D rendering.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    RenderCommand() = default;
    virtual ~RenderCommand() = default;

    void init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    void setGlobalOrder(float order) { _globalOrder = order; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    backend::PipelineDescriptor& getPipelineDescriptor() { return _pipelineDescriptor; }
    const backend::PipelineDescriptor& getPipelineDescriptor() const
    {
        return _pipelineDescriptor;
    }

protected:
    explicit RenderCommand(Type type) : _type(type) {}

    // Blending on, the source factor for colour and alpha, the destination for both.
    void enableBlending(const BlendFunc& blendFunc);

    Type _type = Type::BASE_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
    backend::PipelineDescriptor _pipelineDescriptor;
};

}  // namespace engine
