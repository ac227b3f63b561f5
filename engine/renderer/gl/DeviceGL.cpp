/*
 * Creates the GL objects behind the engine's device interface and owns the off-screen drawable
 * that frames can be rendered into. create takes the window context given to setContext, or makes
 * a headless one, and makes it current before the constructor issues its first GL call. Each
 * frame, canDrawIntoWindow tells whether the copy can be skipped, and present must be told which
 * way the frame was drawn. Two file-level pointers connect the static functions with the device:
 * one holds the borrowed window context, the other the device whose framebuffer cache
 * forgetTexture has to reach.
 */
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

// Borrowed, not owned. create reads it once, so setting another context later does not reach a
// device that already exists.
GLContext* windowContext = nullptr;
// Set for as long as a device exists; while it is null, forgetTexture has no cache to update and
// does nothing.
DeviceGL* liveDevice = nullptr;

// The caller holds the new texture's reference and gives it up with release, as resizeDrawable and
// the destructor do.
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

// The window's framebuffer has to hold what the drawable holds, alpha included (blending and
// captures read it), or the picture would change.
bool windowFormatMatchesDrawable()
{
    // The size queries read the bound framebuffer, so the window's is bound for them and the
    // caller's binding is put back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto bits = [](GLenum attachment, GLenum size) {
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
        return value;
    };
    // The sizes have to be equal, not just large enough: a window with 10-bit colour or no alpha
    // fails here, and its frames go through the drawable and the copy in present.
    const bool matches = bits(GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                         bits(GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                         bits(GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                         bits(GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) == 8 &&
                         bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
                         bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return matches;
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
    // Stays null when the window's context is used, so the device destroys only a context it made
    // itself. If makeCurrent fails, a headless context is destroyed on return.
    std::unique_ptr<GLContext> owned;
    GLContext* context = windowContext;
    if (!context) {
        owned = EGLHeadlessContext::create();
        context = owned.get();
    }
    if (!context || !context->makeCurrent())
        return nullptr;
    // Moving the unique_ptr does not move the context it points to, so the raw pointer passed
    // beside it stays valid.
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
    // From here on both textures exist, and the destructor and canDrawIntoWindow use them without
    // asking.
    resizeDrawable(1, 1);
}

DeviceGL::~DeviceGL()
{
    // The program and shader caches hold GL objects of this context: they go first.
    ProgramCache::destroyInstance();
    _drawable->release();
    _defaultDepthStencil->release();
    // Deleting framebuffers needs the context, which is still there: members are destroyed after
    // this body, the owned context last. liveDevice is reset only after this, so a forgetTexture
    // call made during the releases above still finds the cache.
    _framebufferCache.clear();
    liveDevice = nullptr;
}

void DeviceGL::resizeDrawable(uint32_t width, uint32_t height)
{
    // Pointers obtained earlier from getDrawableTexture or getDefaultDepthStencilTexture must not
    // be used after a resize unless they were retained.
    if (_drawable)
        _drawable->release();
    if (_defaultDepthStencil)
        _defaultDepthStencil->release();
    _drawable = makeAttachment(PixelFormat::RGBA8888, width, height);
    _defaultDepthStencil = makeAttachment(PixelFormat::D24S8, width, height);
}

const TextureBackend* DeviceGL::getFrameTexture() const
{
    return _drawable;
}

bool DeviceGL::canDrawIntoWindow()
{
    // Sizes are compared on every call because the window or the drawable can be resized between
    // frames. A 1280 x 720 drawable in a 1920 x 1080 window gives false, and present then scales
    // it.
    if (!_context->hasWindow() ||
        _context->getFramebufferWidth() != static_cast<int>(_drawable->getWidth()) ||
        _context->getFramebufferHeight() != static_cast<int>(_drawable->getHeight()))
        return false;
    // The format is asked only once, and only after a window with the right size was found; the
    // answer is kept as 0 or 1.
    if (_windowFormatMatches < 0)
        _windowFormatMatches = windowFormatMatchesDrawable() ? 1 : 0;
    return _windowFormatMatches == 1;
}

void DeviceGL::present(bool drawnIntoWindow)
{
    if (!_context->hasWindow())
        return;
    if (drawnIntoWindow) {
        _context->swapBuffers();
        return;
    }
    // The copy needs colour only, so depth and stencil are passed as 0.
    const GLuint source = _framebufferCache.get(_drawable->getGLTexture(), 0, 0);
    const auto width = static_cast<GLint>(_drawable->getWidth());
    const auto height = static_cast<GLint>(_drawable->getHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test applies to blits too, so a rectangle left over from the last pass would cut
    // the picture.
    glDisable(GL_SCISSOR_TEST);
    // The destination's y range runs from windowHeight down to 0, which does the flip: in a window
    // 720 pixels high, source row 0 lands in row 719, the top one.
    const GLint windowWidth = _context->getFramebufferWidth();
    const GLint windowHeight = _context->getFramebufferHeight();
    // One to one, nearest gives the same pixels for less work; scaled, linear keeps it smooth.
    const GLenum filter =
        windowWidth == width && windowHeight == height ? GL_NEAREST : GL_LINEAR;
    // The drawable's row 0 is the top; the window's is the bottom.
    glBlitFramebuffer(0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                      filter);
    // Binds the window for reading as well as drawing, since the read side still points at the
    // drawable.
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
    // Other texture types give null, which callers have to check for.
    default:
        return nullptr;
    }
}

DepthStencilState* DeviceGL::createDepthStencilState(const DepthStencilDescriptor& descriptor)
{
    auto* state = new DepthStencilStateGL(descriptor);
    // Unlike the objects from the new functions, this one is handed to the autorelease mechanism,
    // so a caller that wants to keep it must retain it.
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
