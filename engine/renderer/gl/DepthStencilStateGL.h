#pragma once

#include "engine/renderer/backend/DepthStencilState.h"

namespace engine::backend {

// Depth and stencil tests and writes for the draws that follow it.
class DepthStencilStateGL : public DepthStencilState {
public:
    explicit DepthStencilStateGL(const DepthStencilDescriptor& descriptor);

    // False when every test and write is off: such a state changes nothing, and draws keep
    // whatever state an earlier draw of the pass set.
    bool isActive() const { return _active; }
    // Sets the GL state; the references are the command buffer's per face.
    void apply(unsigned frontReference, unsigned backReference) const;

private:
    bool _active;
};

}  // namespace engine::backend
