#include "engine/renderer/gl/CommandBufferGL.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/gl/BufferGL.h"
#include "engine/renderer/gl/DepthStencilStateGL.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/PipelineStateGL.h"
#include "engine/renderer/gl/RenderPipelineGL.h"
#include "engine/renderer/gl/TextureGL.h"
#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {
namespace {

int clampTo(float value, uint32_t limit)
{
    const auto truncated = static_cast<long long>(std::trunc(value));
    return static_cast<int>(std::clamp<long long>(truncated, 0, limit));
}

}  // namespace

CommandBufferGL::CommandBufferGL(DeviceGL* device) : _device(device)
{
}

CommandBufferGL::~CommandBufferGL()
{
    assignRetained(_renderPipeline, nullptr);
    assignRetained(_programState, nullptr);
    assignRetained(_vertexBuffer, nullptr);
    assignRetained(_indexBuffer, nullptr);
    assignRetained(_depthStencilState, nullptr);
}

void CommandBufferGL::beginFrame()
{
    _fences.waitForSlot();
    BufferGL::resetUpdatedFlags();
    _frameIntoWindow = _device->canDrawIntoWindow();
}

void CommandBufferGL::beginRenderPass(const RenderPassDescriptor& descriptor)
{
    if (_passOpen && descriptor == _prevRenderPassDescriptor)
        return;
    _prevRenderPassDescriptor = descriptor;
    _passOpen = true;
    openRenderPass(descriptor);
}

// Only a pass on the drawable and its default depth-stencil has a place in the window's
// framebuffer; one that mixes them with textures of its own keeps to the drawable.
bool CommandBufferGL::drawsIntoWindow(const RenderPassDescriptor& descriptor) const
{
    const bool hasDepthStencil = descriptor.depthTestEnabled || descriptor.stencilTestEnabled;
    return _frameIntoWindow && descriptor.needColorAttachment &&
           !descriptor.colorAttachmentsTexture &&
           (!hasDepthStencil ||
            (!descriptor.depthAttachmentTexture && !descriptor.stencilAttachmentTexture));
}

void CommandBufferGL::openRenderPass(const RenderPassDescriptor& descriptor)
{
    _passIntoWindow = drawsIntoWindow(descriptor);
    TextureBackend* color = nullptr;
    if (descriptor.needColorAttachment)
        color = descriptor.colorAttachmentsTexture ? descriptor.colorAttachmentsTexture
                                                   : _device->getDrawableTexture();
    const bool hasDepthStencil = descriptor.depthTestEnabled || descriptor.stencilTestEnabled;
    TextureBackend* depth = nullptr;
    TextureBackend* stencil = nullptr;
    if (hasDepthStencil) {
        TextureBackend* fallback = _device->getDefaultDepthStencilTexture();
        depth = descriptor.depthAttachmentTexture ? descriptor.depthAttachmentTexture : fallback;
        stencil =
            descriptor.stencilAttachmentTexture ? descriptor.stencilAttachmentTexture : fallback;
    }
    const GLuint framebuffer =
        _passIntoWindow ? 0
                        : _device->getFramebufferCache().get(UtilsGL::getGLTexture(color),
                                                             UtilsGL::getGLTexture(depth),
                                                             UtilsGL::getGLTexture(stencil));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    _renderTargetWidth = color ? color->getWidth() : 0;
    _renderTargetHeight = color ? color->getHeight() : 0;
    // A depth texture alone still has a size to draw over.
    const TextureBackend* sized = color ? color : depth;
    const uint32_t width = sized ? sized->getWidth() : 0;
    const uint32_t height = sized ? sized->getHeight() : 0;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    _viewportHeight = height;
    resetPassState();
    clearAttachments(descriptor, hasDepthStencil);
}

// A new pass starts from the state of a fresh encoder: no depth or stencil test, no
// blending, no culling, the whole target writable.
void CommandBufferGL::resetPassState()
{
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Clockwise in the engine's y-down targets; the window is drawn upright.
    glFrontFace(_passIntoWindow ? GL_CW : GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    assignRetained(_depthStencilState, nullptr);
}

// Clears ignore masks and scissor, as a load-action clear does.
void CommandBufferGL::clearAttachments(const RenderPassDescriptor& descriptor,
                                       bool hasDepthStencil)
{
    GLbitfield mask = 0;
    if (descriptor.needColorAttachment && descriptor.needClearColor) {
        const float* c = descriptor.clearColorValue;
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (hasDepthStencil && descriptor.needClearDepth) {
        glClearDepthf(descriptor.clearDepthValue);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (hasDepthStencil && descriptor.needClearStencil) {
        const float value = descriptor.clearStencilValue;
        glClearStencil(value > 0.0f ? static_cast<GLint>(static_cast<uint32_t>(value)) : 0);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask)
        return;
    glDepthMask(GL_TRUE);
    glStencilMask(0xffffffffu);
    glClear(mask);
    glDepthMask(GL_FALSE);
}

void CommandBufferGL::setRenderPipeline(RenderPipeline* pipeline)
{
    assignRetained(_renderPipeline, static_cast<RenderPipelineGL*>(pipeline));
    if (_renderPipeline && _renderPipeline->getPipelineState())
        _renderPipeline->getPipelineState()->apply();
}

// The engine's rectangles count y from the bottom, as the window does; targets drawn y
// mirrored take them mirrored.
void CommandBufferGL::setViewport(int x, int y, unsigned int width, unsigned int height)
{
    const auto top = static_cast<GLint>(_renderTargetHeight) - (y + static_cast<GLint>(height));
    glViewport(x, _passIntoWindow ? y : top, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height));
    _viewportHeight = height;
}

// Pixel centres that fall exactly on an edge are decided by the rasteriser's edge rule, which
// counts from the bottom of the framebuffer. Drawing upright instead of mirrored would turn
// its decision round at every top and bottom edge, and such shapes would sit a row lower;
// moving everything up by one sub-pixel step (1/256 of a pixel, the snapping of llvmpipe and
// of most GPUs) makes upright drawing decide as mirrored drawing does.
float CommandBufferGL::uprightNudge() const
{
    if (!_passIntoWindow || _viewportHeight == 0)
        return 0.0f;
    constexpr float kSubpixelStep = 1.0f / 256.0f;
    return 2.0f * kSubpixelStep / static_cast<float>(_viewportHeight);
}

void CommandBufferGL::setCullMode(CullMode mode)
{
    switch (mode) {
    case CullMode::BACK:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case CullMode::FRONT:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
}

// Drawing with y mirrored turns every winding round, so GL is told the opposite one.
void CommandBufferGL::setWinding(Winding winding)
{
    const bool clockwise = winding == Winding::CLOCK_WISE;
    glFrontFace(clockwise != _passIntoWindow ? GL_CCW : GL_CW);
}

void CommandBufferGL::setVertexBuffer(Buffer* buffer)
{
    assignRetained(_vertexBuffer, static_cast<BufferGL*>(buffer));
    _vertexGLBuffer = _vertexBuffer ? _vertexBuffer->getGLBuffer() : 0;
}

void CommandBufferGL::setProgramState(ProgramState* programState)
{
    assignRetained(_programState, programState);
}

void CommandBufferGL::setIndexBuffer(Buffer* buffer)
{
    if (!buffer)
        return;
    assignRetained(_indexBuffer, static_cast<BufferGL*>(buffer));
    _indexGLBuffer = _indexBuffer->getGLBuffer();
}

void CommandBufferGL::setScissorRect(bool isEnabled, float x, float y, float width,
                                     float height)
{
    if (!isEnabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const uint32_t w = _renderTargetWidth;
    const uint32_t h = _renderTargetHeight;
    const float top = _passIntoWindow ? y : static_cast<float>(h) - y - height;
    const int minX = clampTo(x, w);
    const int minY = clampTo(top, h);
    const int maxX = clampTo(x + width, w);
    const int maxY = clampTo(top + height, h);
    const bool empty = maxX == minX || maxY == minY;
    glEnable(GL_SCISSOR_TEST);
    glScissor(minX, minY, empty ? 0 : maxX - minX, empty ? 0 : maxY - minY);
}

void CommandBufferGL::setDepthStencilState(DepthStencilState* state)
{
    auto* glState = static_cast<DepthStencilStateGL*>(state);
    assignRetained(_depthStencilState, glState && glState->isActive() ? glState : nullptr);
}

void CommandBufferGL::drawArrays(PrimitiveType type, std::size_t start, std::size_t count)
{
    if (!prepareDraw())
        return;
    glDrawArrays(UtilsGL::toGLPrimitiveType(type), static_cast<GLint>(start),
                 static_cast<GLsizei>(count));
}

void CommandBufferGL::drawElements(PrimitiveType type, IndexFormat format, std::size_t count,
                                   std::size_t offset)
{
    // Without an index buffer GL would read the offset as a client memory address.
    if (!_indexBuffer || !prepareDraw())
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexGLBuffer);
    glDrawElements(UtilsGL::toGLPrimitiveType(type), static_cast<GLsizei>(count),
                   UtilsGL::toGLIndexType(format), reinterpret_cast<const void*>(offset));
}

// False when the draw cannot be made: no linked pipeline, or attributes with no buffer.
bool CommandBufferGL::prepareDraw()
{
    if (!_renderPipeline || !_renderPipeline->getPipelineState())
        return false;
    if (_programState && !_programState->getVertexLayout()->getAttributes().empty() &&
        !_vertexBuffer)
        return false;
    _renderPipeline->getPipelineState()->setUpright(_passIntoWindow, uprightNudge());
    uploadUniforms();
    bindTextures();
    if (_depthStencilState)
        _depthStencilState->apply(_stencilReferenceValueFront, _stencilReferenceValueBack);
    bindVertexAttributes();
    return true;
}

void CommandBufferGL::uploadUniforms()
{
    if (!_programState)
        return;
    for (auto& [location, callback] : _programState->getCallbackUniforms())
        callback(_programState, location);
    char* vertexBytes = nullptr;
    char* fragmentBytes = nullptr;
    std::size_t vertexSize = 0;
    std::size_t fragmentSize = 0;
    _programState->getVertexUniformBuffer(&vertexBytes, vertexSize);
    _programState->getFragmentUniformBuffer(&fragmentBytes, fragmentSize);
    _renderPipeline->getPipelineState()->uploadUniforms(vertexBytes, vertexSize, fragmentBytes,
                                                        fragmentSize);
}

// Only the first texture listed at a location is used.
void CommandBufferGL::bindTextures()
{
    if (!_programState)
        return;
    auto bind = [](const ProgramState::TextureInfos& infos, GLint unitBase) {
        for (const auto& [location, info] : infos) {
            if (info.getTextures().empty())
                continue;
            const TextureBackend* texture = info.getTextures().front();
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unitBase + location));
            glBindTexture(UtilsGL::getGLTarget(texture), UtilsGL::getGLTexture(texture));
        }
    };
    bind(_programState->getFragmentTextureInfos(), 0);
    bind(_programState->getVertexTextureInfos(), PipelineStateGL::kVertexTextureUnitBase);
    glActiveTexture(GL_TEXTURE0);
}

void CommandBufferGL::bindVertexAttributes()
{
    uint32_t enabled = 0;
    if (_programState && _vertexBuffer) {
        const VertexLayout& layout = *_programState->getVertexLayout();
        const auto stride = static_cast<GLsizei>(layout.getStride());
        const GLuint divisor =
            layout.getVertexStepMode() == VertexLayout::VertexStepMode::INSTANCE ? 1 : 0;
        glBindBuffer(GL_ARRAY_BUFFER, _vertexGLBuffer);
        for (const auto& [name, attribute] : layout.getAttributes()) {
            if (stride == 0 || attribute.index >= 32)
                continue;
            const auto index = static_cast<GLuint>(attribute.index);
            const UtilsGL::VertexAttributeFormat format =
                UtilsGL::toGLVertexFormat(attribute.format);
            const bool normalized =
                attribute.format == VertexFormat::UBYTE4 && attribute.needToBeNormallized;
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, format.components, format.type,
                                  normalized ? GL_TRUE : GL_FALSE, stride,
                                  reinterpret_cast<const void*>(attribute.offset));
            glVertexAttribDivisor(index, divisor);
            enabled |= 1u << index;
        }
    }
    const uint32_t stale = _enabledAttributes & ~enabled;
    for (GLuint index = 0; index < 32; ++index)
        if (stale & (1u << index))
            glDisableVertexAttribArray(index);
    _enabledAttributes = enabled;
}

void CommandBufferGL::endRenderPass()
{
    assignRetained(_indexBuffer, nullptr);
    _indexGLBuffer = 0;
    assignRetained(_programState, nullptr);
}

void CommandBufferGL::endFrame()
{
    _passOpen = false;
    runCaptures();
    _device->present(_frameIntoWindow);
    _passIntoWindow = false;
    _fences.endFrame();
}

// A clear touches what the scissor lets through, so the scissor is narrowed to the viewport for
// it and put back after; the write masks are put back too, though every draw sets its own.
void CommandBufferGL::clearStencil(unsigned int writeMask, unsigned int value)
{
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint left = viewport[0];
    GLint bottom = viewport[1];
    GLint right = viewport[0] + viewport[2];
    GLint top = viewport[1] + viewport[3];
    if (scissored) {
        left = std::max(left, scissor[0]);
        bottom = std::max(bottom, scissor[1]);
        right = std::min(right, scissor[0] + scissor[2]);
        top = std::min(top, scissor[1] + scissor[3]);
    }
    if (right <= left || top <= bottom)
        return;
    GLint frontMask = 0;
    GLint backMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &frontMask);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &backMask);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, right - left, top - bottom);
    glStencilMask(writeMask);
    glClearStencil(static_cast<GLint>(value));
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(frontMask));
    glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(backMask));
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
}

void CommandBufferGL::captureScreen(CaptureCallback callback)
{
    if (callback)
        _captures.push_back(std::move(callback));
}

// Read-backs run here on the main thread: the frame's commands are complete once
// glReadPixels returns, so nothing waits for a completion thread.
void CommandBufferGL::runCaptures()
{
    if (_captures.empty())
        return;
    std::vector<CaptureCallback> captures;
    captures.swap(_captures);
    const TextureGL* drawable = _device->getDrawableTexture();
    const unsigned char* pixels = readFrame() ? _readBack.data() : nullptr;
    for (const CaptureCallback& capture : captures)
        capture(pixels, static_cast<int>(drawable->getWidth()),
                static_cast<int>(drawable->getHeight()));
}

// The frame's pixels, top row first, into the kept buffer: from the drawable, or from the
// window's framebuffer (bottom row first there) when the frame was drawn into it.
bool CommandBufferGL::readFrame()
{
    const TextureGL* drawable = _device->getDrawableTexture();
    const auto width = static_cast<GLsizei>(drawable->getWidth());
    const auto height = static_cast<GLsizei>(drawable->getHeight());
    const GLuint source =
        _frameIntoWindow ? 0
                         : _device->getFramebufferCache().get(drawable->getGLTexture(), 0, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, source);
    const bool readable = width > 0 && height > 0 &&
                          glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (readable) {
        _readBack.resize(stride * static_cast<std::size_t>(height));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, _readBack.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!readable)
        return false;
    if (_frameIntoWindow) {
        for (std::size_t top = 0, bottom = static_cast<std::size_t>(height) - 1; top < bottom;
             ++top, --bottom)
            std::swap_ranges(_readBack.begin() + static_cast<std::ptrdiff_t>(top * stride),
                             _readBack.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                             _readBack.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
    }
    return true;
}

}  // namespace engine::backend
