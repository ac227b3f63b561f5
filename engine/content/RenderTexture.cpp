/*
 * Draws nodes into an off-screen colour texture and shows the result through a sprite child.
 * Between begin and end, commands go into a group of their own: the Director's matrix stacks
 * change at once, while the render target and viewport change only when the renderer runs the
 * onBegin and onEnd callbacks. State is therefore held twice, as matrices captured at queue time
 * and as old values saved at render time to be put back. Each begin needs its end, which closes
 * the group and pops the matrices. The queue points at command members of the object, so the
 * destructor has to withdraw them.
 */
#include "engine/content/RenderTexture.h"

#include <new>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/content/DirectorShortcuts.h"
#include "engine/core/Director.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Texture2DBackend.h"

namespace engine {

namespace {

Director* director() { return Director::getInstance(); }

// Gives null without a device or when a side is not positive. The caller truncates to whole
// pixels, so a 1-point side at scale 0.5 becomes 0 and ends here.
backend::TextureBackend* newTargetTexture(backend::PixelFormat format, int width, int height)
{
    backend::Device* device = backend::Device::getInstance();
    if (device == nullptr || width <= 0 || height <= 0)
        return nullptr;
    backend::TextureDescriptor descriptor;
    descriptor.textureType = backend::TextureType::TEXTURE_2D;
    descriptor.textureFormat = format;
    descriptor.textureUsage = backend::TextureUsage::RENDER_TARGET;
    descriptor.width = static_cast<uint32_t>(width);
    descriptor.height = static_cast<uint32_t>(height);
    descriptor.depth = 0;
    descriptor.samplerDescriptor.minFilter = backend::SamplerFilter::LINEAR;
    descriptor.samplerDescriptor.magFilter = backend::SamplerFilter::LINEAR;
    descriptor.samplerDescriptor.sAddressMode = backend::SamplerAddressMode::CLAMP_TO_EDGE;
    descriptor.samplerDescriptor.tAddressMode = backend::SamplerAddressMode::CLAMP_TO_EDGE;
    return device->newTexture(descriptor);
}

// A texture object over a new backend texture; the backend's creation reference goes to it.
Texture2D* newTargetTexture2D(backend::PixelFormat format, int width, int height,
                              bool premultiplied)
{
    backend::TextureBackend* backendTexture = newTargetTexture(format, width, height);
    if (backendTexture == nullptr)
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    if (texture != nullptr)
        texture->initWithBackendTexture(backendTexture, premultiplied);
    // Runs on both paths: if no texture object could be made, this gives up the only reference
    // held here.
    backendTexture->release();
    return texture;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, backend::PixelFormat format,
                                     backend::PixelFormat depthStencilFormat)
{
    auto* texture = new (std::nothrow) RenderTexture();
    if (texture == nullptr)
        return nullptr;
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        // The destructor also withdraws the clear callbacks that a half-finished init may already
        // have queued.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture()
{
    // Clearing and capturing queue these commands outside a visit; a texture dropped before the
    // next frame is drawn must not leave them behind in the queue.
    if (Director* director = Director::getInstanceIfMade()) {
        if (Renderer* r = director->getRenderer()) {
            // The group command stays null until the first begin, hence the null test inside the
            // loop.
            for (const RenderCommand* command : {static_cast<const RenderCommand*>(_groupCommand.get()),
                                                 static_cast<const RenderCommand*>(&_beginCommand),
                                                 static_cast<const RenderCommand*>(&_endCommand),
                                                 static_cast<const RenderCommand*>(&_beforeClearAttachmentCommand),
                                                 static_cast<const RenderCommand*>(&_afterClearAttachmentCommand)})
                if (command != nullptr)
                    r->forgetCommand(command);
        }
    }
    // The colour texture is not released here: init handed its reference over to the sprite.
    if (_sprite != nullptr)
        _sprite->release();
    if (_depthStencilTexture != nullptr)
        _depthStencilTexture->release();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, backend::PixelFormat,
                                           backend::PixelFormat depthStencilFormat)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    _rtTextureRect = Rect(0, 0, w, h);
    _fullRect = _rtTextureRect;
    const float scale = director()->getContentScaleFactor();
    // Points become whole pixels by truncation: 101 points at scale 1.5 give 151 pixels. The
    // viewport below uses the same truncated numbers, so it matches the textures made from them.
    const int pixelsWide = static_cast<int>(w * scale);
    const int pixelsHigh = static_cast<int>(h * scale);
    _fullviewPort = Rect(0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));

    Texture2D* color =
        newTargetTexture2D(backend::PixelFormat::RGBA8888, pixelsWide, pixelsHigh, true);
    if (color == nullptr)
        return false;
    // Sprite::setScaleY reads this mark and drops the sign of a vertical scale.
    color->setRenderTarget(true);
    Texture2D* depthStencil = nullptr;
    // Both textures are made before either is stored in a member, so a failure here only has to
    // release the colour texture.
    if (depthStencilFormat == backend::PixelFormat::D24S8) {
        depthStencil =
            newTargetTexture2D(backend::PixelFormat::D24S8, pixelsWide, pixelsHigh, false);
        if (depthStencil == nullptr) {
            color->release();
            return false;
        }
    }
    _texture2D = color;
    _renderTargetFlags = RenderTargetFlag::COLOR;
    // A new target has no defined contents, so a clear is queued at once. Its callback looks up
    // _texture2D when it runs, not now.
    clearColorAttachment();
    if (depthStencil != nullptr) {
        // The flags go to the renderer together with the attachments in onBegin, so ALL is set
        // only when a depth-stencil texture exists.
        _renderTargetFlags = RenderTargetFlag::ALL;
        if (_depthStencilTexture != nullptr)
            _depthStencilTexture->release();
        _depthStencilTexture = depthStencil;
    }
    _texture2D->setAntiAliasTexParameters();

    Sprite* sprite = Sprite::createWithTexture(_texture2D);
    // The sprite keeps the texture alive from here on.
    _texture2D->release();
    if (sprite == nullptr) {
        // No sprite took the texture over, so the release above may have destroyed it; the pointer
        // must not be left dangling.
        _texture2D = nullptr;
        return false;
    }
    setSprite(sprite);
    // This has to follow the sprite's creation, because Sprite::setTexture picks a blend function
    // and opacity mode of its own from the texture.
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setOpacityModifyRGB(true);
    _autoDraw = false;
    // Being a child does not get the sprite drawn: visit calls it directly, and draw skips it.
    addChild(sprite);
    return true;
}

// Swaps only the held reference. The child list is not touched, which is why init calls addChild
// as well.
void RenderTexture::setSprite(Sprite* sprite)
{
    SceneChanges::note();
    assignRetained(_sprite, sprite);
}

// Passing null through lets onBegin hand over an absent depth-stencil texture without a test of
// its own.
backend::TextureBackend* RenderTexture::backendOf(Texture2D* texture)
{
    return texture != nullptr ? texture->getBackendTexture() : nullptr;
}

GroupCommand* RenderTexture::groupCommand(Renderer* renderer)
{
    if (_groupCommand == nullptr && renderer != nullptr)
        _groupCommand = std::make_unique<GroupCommand>(renderer->getGroupCommandManager());
    return _groupCommand.get();
}

// --- clearing ---

void RenderTexture::clearColorAttachment()
{
    Renderer* r = directorshortcuts::renderer();
    if (r == nullptr)
        return;
    // Three commands run in this order: point the renderer at the texture, clear, put the old
    // colour attachment back. The old attachment is read inside the callback because the target
    // current at render time is not known while queueing.
    _beforeClearAttachmentCommand.init(_globalZOrder);
    _beforeClearAttachmentCommand.func = [this] {
        Renderer* current = directorshortcuts::renderer();
        _oldColorAttachment = current->getColorAttachment();
        current->setRenderTarget(RenderTargetFlag::COLOR, backendOf(_texture2D), nullptr, nullptr);
    };
    r->addCommand(&_beforeClearAttachmentCommand);
    r->clear(ClearFlag::COLOR, Color4F(0, 0, 0, 0), 1.0f, 0, _globalZOrder);
    _afterClearAttachmentCommand.init(_globalZOrder);
    _afterClearAttachmentCommand.func = [this] {
        directorshortcuts::renderer()->setRenderTarget(RenderTargetFlag::COLOR, _oldColorAttachment, nullptr, nullptr);
    };
    r->addCommand(&_afterClearAttachmentCommand);
}

void RenderTexture::beginWithClearColor(float r, float g, float b, float a)
{
    // The depth and stencil given here are not cleared with the COLOR flag, but they do replace
    // the stored values.
    beginWithClearFlags(r, g, b, a, 0.0f, 0, ClearFlag::COLOR);
}

void RenderTexture::beginWithClearColorDepth(float r, float g, float b, float a, float depth)
{
    beginWithClearFlags(r, g, b, a, depth, 0, ClearFlag::COLOR | ClearFlag::DEPTH);
}

void RenderTexture::beginWithClearColorDepthStencil(float r, float g, float b, float a,
                                                    float depth, int stencil)
{
    beginWithClearFlags(r, g, b, a, depth, stencil, ClearFlag::ALL);
}

void RenderTexture::beginWithClearFlags(float r, float g, float b, float a, float depth,
                                        int stencil, ClearFlag flags)
{
    // The values are stored as well as used, so a later automatic draw clears with them too.
    _clearColor = Color4F(r, g, b, a);
    _clearDepth = depth;
    _clearStencil = stencil;
    _clearFlags = flags;
    // Without a depth-stencil texture, even DEPTH alone turns into COLOR; NONE stays NONE.
    if (flags != ClearFlag::NONE && _depthStencilTexture == nullptr)
        _clearFlags = ClearFlag::COLOR;
    // The clear must be queued after begin, so that it lands in the group behind the callback that
    // switches the target; earlier it would clear whatever target was current.
    begin();
    if (Renderer* r = directorshortcuts::renderer())
        r->clear(_clearFlags, _clearColor, _clearDepth, static_cast<unsigned int>(_clearStencil),
                 _globalZOrder);
}

// --- begin and end ---

void RenderTexture::applyTextureProjection()
{
    Director* d = director();
    // Sets the Director's current projection afresh, so the factor below is applied to that and
    // not to what was left on the stack.
    d->setProjection(d->getProjection());
    const Size window = d->getWinSizeInPixels();
    const Size texture = _texture2D->getContentSizeInPixels();
    // With an 800-pixel window and a 200-pixel texture the ratio is 4 and the bounds are -0.25 to
    // 0.25, which scales x by 4. Equal sizes give a ratio of 1 and leave x as it is.
    const float widthRatio = window.width / texture.width;
    const float heightRatio = window.height / texture.height;
    Mat4 orthographic;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &orthographic);
    d->multiplyMatrix(Director::MatrixStackType::PROJECTION, orthographic);
}

void RenderTexture::begin()
{
    Director* d = director();
    d->pushMatrix(Director::MatrixStackType::PROJECTION);
    // Copied before the texture projection is applied, because onBegin loads this copy and then
    // applies that projection itself.
    _projectionMatrix = d->getMatrix(Director::MatrixStackType::PROJECTION);
    d->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _transformMatrix = d->getMatrix(Director::MatrixStackType::MODELVIEW);
    // Needed now as well as in onBegin: sprites read the projection from the Director while they
    // are being queued, in Sprite::uploadProjection.
    if (!_keepMatrix && _texture2D != nullptr)
        applyTextureProjection();

    Renderer* r = directorshortcuts::renderer();
    GroupCommand* group = groupCommand(r);
    // The two matrices stay pushed on this path; end pops them whether or not a group exists.
    if (group == nullptr)
        return;
    group->init(_globalZOrder);
    // The group goes into the queue that is current now, and only then does its own queue become
    // current. The begin callback is thus the first command inside the group.
    r->addCommand(group);
    r->pushGroup(group->getRenderQueueID());
    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    r->addCommand(&_beginCommand);
}

void RenderTexture::end()
{
    Director* d = director();
    if (Renderer* r = directorshortcuts::renderer(); r != nullptr && _groupCommand != nullptr) {
        _endCommand.init(_globalZOrder);
        _endCommand.func = [this] { onEnd(); };
        // Must be queued before popGroup, or the restore would land outside the group.
        r->addCommand(&_endCommand);
        r->popGroup();
    }
    d->popMatrix(Director::MatrixStackType::PROJECTION);
    d->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// Runs when the renderer reaches the group. It saves what it is about to replace in the _old
// members, and onEnd puts those values back.
void RenderTexture::onBegin()
{
    Director* d = director();
    _oldProjMatrix = d->getMatrix(Director::MatrixStackType::PROJECTION);
    d->loadMatrix(Director::MatrixStackType::PROJECTION, _projectionMatrix);
    _oldTransMatrix = d->getMatrix(Director::MatrixStackType::MODELVIEW);
    d->loadMatrix(Director::MatrixStackType::MODELVIEW, _transformMatrix);
    if (!_keepMatrix && _texture2D != nullptr)
        applyTextureProjection();

    const Size size = _fullviewPort.size;
    // Turns a shift in points into pixels: 10 points in a 100-point rect with a 200-pixel viewport
    // would give 20. Init sets both rects equal, so the shift is 0.
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * (size.width / _fullRect.size.width);
    const float y =
        (_fullRect.origin.y - _rtTextureRect.origin.y) * (size.height / _fullRect.size.height);
    Renderer* r = directorshortcuts::renderer();
    _oldViewport = r->getViewport();
    r->setViewport(static_cast<int>(x), static_cast<int>(y), static_cast<unsigned int>(size.width),
                   static_cast<unsigned int>(size.height));

    // The attachments and flags must be read before setRenderTarget replaces them.
    _oldColorAttachment = r->getColorAttachment();
    _oldDepthAttachment = r->getDepthAttachment();
    _oldStencilAttachment = r->getStencilAttachment();
    _oldRenderTargetFlag = r->getRenderTargetFlag();
    // One D24S8 texture serves as both the depth and the stencil attachment, or null stands for
    // both.
    r->setRenderTarget(_renderTargetFlags, backendOf(_texture2D), backendOf(_depthStencilTexture),
                       backendOf(_depthStencilTexture));
}

void RenderTexture::onEnd()
{
    Director* d = director();
    d->loadMatrix(Director::MatrixStackType::PROJECTION, _oldProjMatrix);
    d->loadMatrix(Director::MatrixStackType::MODELVIEW, _oldTransMatrix);
    Renderer* r = directorshortcuts::renderer();
    r->setViewport(_oldViewport.x, _oldViewport.y, _oldViewport.width, _oldViewport.height);
    r->setRenderTarget(_oldRenderTargetFlag, _oldColorAttachment, _oldDepthAttachment,
                       _oldStencilAttachment);
}

// --- visiting ---

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    Director* d = director();
    d->pushMatrix(Director::MatrixStackType::MODELVIEW);
    d->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    // The children are not walked here. The sprite is visited by hand, and the other children are
    // drawn only by draw, when automatic drawing is on.
    if (_sprite != nullptr)
        _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisibleToCurrentCamera())
        draw(renderer, _modelViewTransform, flags);
    d->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4&, uint32_t flags)
{
    // Without automatic drawing, the texture changes only through explicit calls to begin, end and
    // the clears.
    if (!_autoDraw)
        return;
    begin();
    if (renderer != nullptr)
        renderer->clear(_clearFlags, _clearColor, _clearDepth,
                        static_cast<unsigned int>(_clearStencil), _globalZOrder);
    sortChildren();
    // The sprite shows the very texture being drawn into, and visit has already handled it, so it
    // is left out.
    for (Node* child : _children)
        if (child != _sprite)
            child->visit(renderer, _modelViewTransform, flags);
    end();
}

}  // namespace engine
