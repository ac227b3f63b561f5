#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class DepthStencilState : public Ref {
public:
    const DepthStencilDescriptor& getDepthStencilDescriptor() const { return _descriptor; }
    // When true a backend may set both faces with one call.
    bool isBackFrontStencilEqual() const { return _isBackFrontStencilEqual; }

protected:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor)
        : _descriptor(descriptor),
          _isBackFrontStencilEqual(descriptor.backFaceStencil == descriptor.frontFaceStencil)
    {
    }

    DepthStencilDescriptor _descriptor;
    bool _isBackFrontStencilEqual;
};

}  // namespace engine::backend
