/*
 * Clips drawing to a shape by giving each nesting level one bit of the stencil buffer. Queueing
 * happens during the visit; the render-time steps run later and must come in order: before the
 * clearing quad, after it, after the stencil shape, after the content. The first of them saves the
 * renderer's state and takes a layer, and the last puts the state back and gives the layer up, so
 * nested clips unwind like a stack. The layer counter is shared by all managers, so one step left
 * unpaired shifts the bits of the clips that follow.
 */
#include "engine/content/StencilStateManager.h"

#include <new>

#include "engine/base/Mat4.h"
#include "engine/content/DirectorShortcuts.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

// Starts at -1 so that the first increment gives layer 0, whose mask is 1u << 0.
int StencilStateManager::s_stencilLayer = -1;

StencilStateManager::StencilStateManager()
{
    backend::Program* program =
        backend::Program::getBuiltinProgram(backend::ProgramType::POSITION_UNIFORM_COLOR);
    // Without a program, or when the allocation fails, _programState stays null, and the code that
    // uses it later tests for that.
    if (program != nullptr)
        _programState = new (std::nothrow) backend::ProgramState(program);
    _customCommand.getPipelineDescriptor().programState = _programState;
    if (_programState != nullptr) {
        const auto attributes = program->getActiveAttributes();
        auto& layout = *_programState->getVertexLayout();
        if (auto it = attributes.find("a_position"); it != attributes.end())
            layout.setAttribute("a_position", it->second.location, backend::VertexFormat::FLOAT2,
                                0, false);
        layout.setStride(2 * sizeof(float));
        _mvpMatrixLocation = _programState->getUniformLocation("u_MVPMatrix");
        _colorUniformLocation = _programState->getUniformLocation("u_color");
    }

    // The corners are already in clip space, so under an identity matrix the quad fills the
    // viewport. The indices below cut it into two triangles along the diagonal from corner 0 to
    // corner 2.
    float vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    _customCommand.createVertexBuffer(2 * sizeof(float), 4, backend::BufferUsage::STATIC);
    _customCommand.updateVertexBuffer(vertices, sizeof(vertices));
    uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    _customCommand.createIndexBuffer(backend::IndexFormat::U_SHORT, 6,
                                     backend::BufferUsage::STATIC);
    _customCommand.updateIndexBuffer(indices, sizeof(indices));
    _customCommand.setDrawType(CustomCommand::DrawType::ELEMENT);
    _customCommand.setPrimitiveType(backend::PrimitiveType::TRIANGLE);
    _customCommand.setIndexDrawInfo(0, 6);
    _customCommand.setCoversViewport(true);

    // The colour is set once because it never shows: the quad is drawn with a compare function
    // that fails at each pixel.
    if (_programState != nullptr) {
        const float white[4] = {1, 1, 1, 1};
        _programState->setUniform(_colorUniformLocation, white, sizeof(white));
    }
}

StencilStateManager::~StencilStateManager()
{
    if (_programState != nullptr)
        _programState->release();
}

void StencilStateManager::onBeforeVisit(float globalZOrder)
{
    Renderer* r = directorshortcuts::renderer();
    if (r == nullptr)
        return;
    // Both callbacks capture this, so the manager must outlive the queued command.
    _customCommand.setBeforeCallback([this] { onBeforeDrawClearQuad(); });
    _customCommand.setAfterCallback([this] { onAfterDrawClearQuad(); });
    // The stencil layer and the state saved come from the clipping drawn before; the rest is
    // whether the clip is inverted.
    _customCommand.describeCallbackState(_inverted ? 1 : 0);
    _customCommand.init(globalZOrder);
    r->addCommand(&_customCommand);
    if (_programState != nullptr)
        _programState->setUniform(_mvpMatrixLocation, Mat4::IDENTITY.m, sizeof(Mat4::IDENTITY.m));
}

void StencilStateManager::saveStencilState()
{
    // There is one set of saved values per manager, so a manager must finish its last step before
    // it opens again.
    Renderer* r = directorshortcuts::renderer();
    _currentStencilEnabled = r->getStencilTest();
    _currentStencilWriteMask = r->getStencilWriteMask();
    _currentStencilFunc = r->getStencilCompareFunction();
    _currentStencilRef = r->getStencilReferenceValue();
    _currentStencilReadMask = r->getStencilReadMask();
    _currentStencilFail = r->getStencilFailureOperation();
    _currentStencilPassDepthFail = r->getStencilDepthFailureOperation();
    _currentStencilPassDepthPass = r->getStencilDepthPassOperation();
    _currentDepthWriteMask = r->getDepthWrite();
}

void StencilStateManager::onBeforeDrawClearQuad()
{
    using backend::CompareFunction;
    using backend::StencilOperation;
    Renderer* r = directorshortcuts::renderer();
    // Counted even when the layer is then refused, because onAfterVisit lowers the counter in both
    // cases.
    const int layer = ++s_stencilLayer;
    saveStencilState();
    _refused = layer >= STENCIL_BITS;
    if (_refused) {
        // Past the last bit there is no layer to own: the quad and the stencil shape draw
        // nothing and touch no bit, and the content is clipped by the enclosing layers only.
        printLog("ClippingNode: nesting level %d is deeper than the %d stencil bits; not clipped",
                 layer + 1, STENCIL_BITS);
        _maskLayer = 0;
        _maskLayerLE = 0;
        r->setStencilTest(true);
        r->setStencilWriteMask(0);
        r->setDepthWrite(false);
        r->setStencilCompareFunction(CompareFunction::NEVER, 0, 0);
        r->setStencilOperation(StencilOperation::KEEP, StencilOperation::KEEP,
                               StencilOperation::KEEP);
        return;
    }
    // For layer 2 the own bit is 0b100, and ~0u >> 29 gives 0b111: the own bit with those of the
    // layers around it.
    _maskLayer = 1u << layer;
    _maskLayerLE = ~0u >> (31 - layer);
    r->setStencilTest(true);
    // Only the own bit can be written, so the marks of the enclosing clips survive.
    r->setStencilWriteMask(_maskLayer);
    r->setDepthWrite(false);
    // NEVER fails each pixel, so no colour is drawn and only the fail operation acts: it zeroes
    // the bit, or sets it when the clip is inverted.
    r->setStencilCompareFunction(CompareFunction::NEVER, _maskLayer, _maskLayer);
    r->setStencilOperation(_inverted ? StencilOperation::REPLACE : StencilOperation::ZERO,
                           StencilOperation::KEEP, StencilOperation::KEEP);
}

void StencilStateManager::onAfterDrawClearQuad()
{
    using backend::StencilOperation;
    if (_refused)
        return;
    Renderer* r = directorshortcuts::renderer();
    // The stencil shape also draws by failing: its pixels set the bit in the cleared area, or
    // clear it in the filled area of an inverted clip.
    r->setStencilCompareFunction(backend::CompareFunction::NEVER, _maskLayer, _maskLayer);
    r->setStencilOperation(_inverted ? StencilOperation::ZERO : StencilOperation::REPLACE,
                           StencilOperation::KEEP, StencilOperation::KEEP);
}

void StencilStateManager::onAfterDrawStencil()
{
    using backend::StencilOperation;
    Renderer* r = directorshortcuts::renderer();
    r->setDepthWrite(_currentDepthWriteMask);
    // The enclosing clip's state returns already here, so the content is tested just as if this
    // node did not clip.
    if (_refused) {
        r->setStencilTest(_currentStencilEnabled);
        r->setStencilWriteMask(_currentStencilWriteMask);
        r->setStencilCompareFunction(_currentStencilFunc, _currentStencilRef,
                                     _currentStencilReadMask);
        r->setStencilOperation(_currentStencilFail, _currentStencilPassDepthFail,
                               _currentStencilPassDepthPass);
        return;
    }
    // Content passes only where the own bit and all lower ones are set, which is the overlap of
    // the nested clips. KEEP leaves the marks unchanged while the content draws.
    r->setStencilCompareFunction(backend::CompareFunction::EQUAL, _maskLayerLE, _maskLayerLE);
    r->setStencilOperation(StencilOperation::KEEP, StencilOperation::KEEP, StencilOperation::KEEP);
}

void StencilStateManager::onAfterVisit()
{
    Renderer* r = directorshortcuts::renderer();
    r->setStencilCompareFunction(_currentStencilFunc, _currentStencilRef, _currentStencilReadMask);
    r->setStencilOperation(_currentStencilFail, _currentStencilPassDepthFail,
                           _currentStencilPassDepthPass);
    r->setStencilWriteMask(_currentStencilWriteMask);
    // The test has been on since the first step, so only a saved "off" needs a call.
    if (!_currentStencilEnabled)
        r->setStencilTest(false);
    --s_stencilLayer;
}

}  // namespace engine
