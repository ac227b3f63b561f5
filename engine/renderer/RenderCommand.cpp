#include "engine/renderer/RenderCommand.h"

#include "engine/base/Mat4.h"
#include "engine/renderer/BlendFunc.h"

namespace engine {

void RenderCommand::init(float globalOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // The depth in the visiting camera is the transparent-3D sort key; the camera that
        // computes it is asked here once the scene graph's cameras exist. Until then the
        // depth keeps whatever setDepth gave it.
        _is3D = true;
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
