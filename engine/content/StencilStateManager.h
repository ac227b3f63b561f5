#pragma once

#include <cstdint>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class ProgramState;
}

// The stencil work of one clipping node: a full-screen quad that resets the node's stencil
// bit, and the render-time steps that set and restore the renderer's stencil and depth-write
// state around the stencil shape and the clipped content. Each nesting level owns one bit.
class StencilStateManager {
public:
    // Bits of the stencil buffer (D24S8), so the deepest level a clipping node can own.
    static constexpr int STENCIL_BITS = 8;

    StencilStateManager();
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;
    ~StencilStateManager();

    void setInverted(bool inverted)
    {
        _inverted = inverted;
        SceneChanges::note();
    }
    bool isInverted() const { return _inverted; }

    // Queues the clearing quad, whose callbacks open this node's layer.
    void onBeforeVisit(float globalZOrder);

    // The render-time steps, in the order they run.
    void onBeforeDrawClearQuad();
    void onAfterDrawClearQuad();
    void onAfterDrawStencil();
    void onAfterVisit();

    uint32_t getMaskLayer() const { return _maskLayer; }
    uint32_t getMaskLayerLE() const { return _maskLayerLE; }
    CustomCommand& getClearQuadCommand() { return _customCommand; }

    // Clipping layers open at render time; -1 outside every clipping node.
    static int getStencilLayer() { return s_stencilLayer; }

private:
    void saveStencilState();

    bool _inverted = false;
    // Set while this node's layer is deeper than the stencil buffer: its clip is skipped.
    bool _refused = false;
    bool _currentStencilEnabled = false;
    uint32_t _currentStencilWriteMask = ~0u;
    backend::CompareFunction _currentStencilFunc = backend::CompareFunction::ALWAYS;
    uint32_t _currentStencilRef = 0;
    uint32_t _currentStencilReadMask = ~0u;
    backend::StencilOperation _currentStencilFail = backend::StencilOperation::KEEP;
    backend::StencilOperation _currentStencilPassDepthFail = backend::StencilOperation::KEEP;
    backend::StencilOperation _currentStencilPassDepthPass = backend::StencilOperation::KEEP;
    bool _currentDepthWriteMask = true;
    uint32_t _maskLayerLE = 0;
    uint32_t _maskLayer = 0;
    CustomCommand _customCommand;
    backend::UniformLocation _mvpMatrixLocation;
    backend::UniformLocation _colorUniformLocation;
    backend::ProgramState* _programState = nullptr;

    static int s_stencilLayer;
};

}  // namespace engine
