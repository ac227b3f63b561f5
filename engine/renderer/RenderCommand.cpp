#include "engine/renderer/RenderCommand.h"

#include "engine/base/Mat4.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/scene/Camera.h"

namespace engine {

void RenderCommand::init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        _is3D = true;
        // The transparent 3D commands are drawn farthest first from the camera drawing them;
        // outside a camera's pass the depth stays as it was set.
        if (const Camera* camera = Camera::getVisitingCamera())
            _depth = camera->getDepthInView(modelViewTransform);
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

void RenderCommand::enableBlending(const BlendFunc& blendFunc)
{
    backend::BlendDescriptor& blend = _pipelineDescriptor.blendDescriptor;
    blend.blendEnabled = true;
    blend.sourceRGBBlendFactor = blendFunc.src;
    blend.sourceAlphaBlendFactor = blendFunc.src;
    blend.destinationRGBBlendFactor = blendFunc.dst;
    blend.destinationAlphaBlendFactor = blendFunc.dst;
}

}  // namespace engine
