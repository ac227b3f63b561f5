#include "engine/renderer/gl/DeviceGL.h"

#include "engine/platform/GLContext.h"
#include "engine/platform/egl/EGLHeadlessContext.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/gl/BufferGL.h"
#include "engine/renderer/gl/CommandBufferGL.h"
#include "engine/renderer/gl/DepthStencilStateGL.h"
#include "engine/renderer/gl/DeviceInfoGL.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/RenderPipelineGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"
#include "engine/renderer/gl/TextureCubeGL.h"
#include "engine/renderer/gl/TextureGL.h"

namespace engine::backend {
namespace {

GLContext* windowContext = nullptr;
DeviceGL* liveDevice = nullptr;

TextureGL* makeAttachment(PixelFormat format, uint32_t width, uint32_t height)
{
    TextureDescriptor descriptor;
    descriptor.textureFormat = format;
    descriptor.textureUsage = TextureUsage::RENDER_TARGET;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.samplerDescriptor.minFilter = SamplerFilter::NEAREST;
    descriptor.samplerDescriptor.magFilter = SamplerFilter::NEAREST;
    return new TextureGL(descriptor);
}

}  // namespace

void DeviceGL::install()
{
    Device::setCreator(&DeviceGL::create);
}

void DeviceGL::setContext(GLContext* context)
{
    windowContext = context;
}

void DeviceGL::forgetTexture(GLuint texture)
{
    if (liveDevice)
        liveDevice->_framebufferCache.forgetTexture(texture);
}

Device* DeviceGL::create()
{
    std::unique_ptr<GLContext> owned;
    GLContext* context = windowContext;
    if (!context) {
        owned = EGLHeadlessContext::create();
        context = owned.get();
    }
    if (!context || !context->makeCurrent())
        return nullptr;
    return new DeviceGL(context, std::move(owned));
}

DeviceGL::DeviceGL(GLContext* context, std::unique_ptr<GLContext> ownedContext)
    : _ownedContext(std::move(ownedContext)), _context(context)
{
    liveDevice = this;
    auto* info = new DeviceInfoGL();
    if (info->init())
        _deviceInfo = info;
    else
        delete info;
    // Rows of every format are tightly packed in the engine's pixel data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    resizeDrawable(1, 1);
}

DeviceGL::~DeviceGL()
{
    // The program and shader caches hold GL objects of this context: they go first.
    ProgramCache::destroyInstance();
    _drawable->release();
    _defaultDepthStencil->release();
    _framebufferCache.clear();
    liveDevice = nullptr;
}

void DeviceGL::resizeDrawable(uint32_t width, uint32_t height)
{
    if (_drawable)
        _drawable->release();
    if (_defaultDepthStencil)
        _defaultDepthStencil->release();
    _drawable = makeAttachment(PixelFormat::RGBA8888, width, height);
    _defaultDepthStencil = makeAttachment(PixelFormat::D24S8, width, height);
}

void DeviceGL::present()
{
    if (!_context->hasWindow())
        return;
    const GLuint source = _framebufferCache.get(_drawable->getGLTexture(), 0, 0);
    const auto width = static_cast<GLint>(_drawable->getWidth());
    const auto height = static_cast<GLint>(_drawable->getHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The drawable's row 0 is the top; the window's is the bottom.
    glBlitFramebuffer(0, 0, width, height, 0, _context->getFramebufferHeight(),
                      _context->getFramebufferWidth(), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _context->swapBuffers();
}

CommandBuffer* DeviceGL::newCommandBuffer()
{
    return new CommandBufferGL(this);
}

Buffer* DeviceGL::newBuffer(std::size_t size, BufferType type, BufferUsage usage)
{
    return new BufferGL(size, type, usage);
}

TextureBackend* DeviceGL::newTexture(const TextureDescriptor& descriptor)
{
    switch (descriptor.textureType) {
    case TextureType::TEXTURE_2D:
        return new TextureGL(descriptor);
    case TextureType::TEXTURE_CUBE:
        return new TextureCubeGL(descriptor);
    default:
        return nullptr;
    }
}

DepthStencilState* DeviceGL::createDepthStencilState(const DepthStencilDescriptor& descriptor)
{
    auto* state = new DepthStencilStateGL(descriptor);
    state->autorelease();
    return state;
}

RenderPipeline* DeviceGL::newRenderPipeline()
{
    return new RenderPipelineGL();
}

Program* DeviceGL::newProgram(const std::string& vertexShader, const std::string& fragmentShader)
{
    return new ProgramGL(vertexShader, fragmentShader);
}

ShaderModule* DeviceGL::newShaderModule(ShaderStage stage, const std::string& source)
{
    return new ShaderModuleGL(stage, source);
}

}  // namespace engine::backend
