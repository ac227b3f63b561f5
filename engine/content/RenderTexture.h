#pragma once

#include <memory>

#include "engine/base/Color4F.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/RenderTargetFlag.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/Viewport.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class GroupCommand;
class Sprite;
class Texture2D;

namespace backend {
class TextureBackend;
}

// An off-screen target: nodes visited between begin and end are drawn into its colour
// texture (and depth-stencil texture, when it has one), which a sprite child shows on
// screen. Target, viewport and matrices change at render time, through commands queued in a
// group of their own, so everything queued in between lands in the texture in order.
class RenderTexture : public Node {
public:
    // Autoreleased, or null when the textures cannot be made.
    static RenderTexture* create(int width, int height,
                                 backend::PixelFormat format = backend::PixelFormat::RGBA8888,
                                 backend::PixelFormat depthStencilFormat = backend::PixelFormat::NONE);

    RenderTexture();
    ~RenderTexture() override;

    // Sizes in points. The colour texture is always RGBA8888; D24S8 adds a depth-stencil
    // texture, any other depth-stencil format none.
    virtual bool initWithWidthAndHeight(int width, int height, backend::PixelFormat format,
                                        backend::PixelFormat depthStencilFormat);

    virtual void begin();
    virtual void beginWithClearColor(float r, float g, float b, float a);
    virtual void beginWithClearColorDepth(float r, float g, float b, float a, float depth);
    virtual void beginWithClearColorDepthStencil(float r, float g, float b, float a, float depth,
                                                 int stencil);
    virtual void end();
    virtual void setClearDepth(float depth)
    {
        _clearDepth = depth;
        SceneChanges::note();
    }
    virtual void setClearStencil(int stencil)
    {
        _clearStencil = stencil;
        SceneChanges::note();
    }
    // Without a depth-stencil texture, any clear clears the colour only.
    virtual void beginWithClearFlags(float r, float g, float b, float a, float depth, int stencil,
                                     ClearFlag flags);
    // Queues a transparent clear of the colour texture.
    void clearColorAttachment();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return _texture2D; }
    Texture2D* getDepthStencilTexture() const { return _depthStencilTexture; }
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw)
    {
        _autoDraw = autoDraw;
        SceneChanges::note();
    }
    bool isKeepMatrix() const { return _keepMatrix; }
    void setKeepMatrix(bool keepMatrix)
    {
        _keepMatrix = keepMatrix;
        SceneChanges::note();
    }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& color)
    {
        _clearColor = color;
        SceneChanges::note();
    }
    float getClearDepth() const { return _clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    ClearFlag getClearFlags() const { return _clearFlags; }
    void setClearFlags(ClearFlag flags)
    {
        _clearFlags = flags;
        SceneChanges::note();
    }
    RenderTargetFlag getRenderTargetFlags() const { return _renderTargetFlags; }
    // The viewport used inside begin and end, in pixels.
    const Rect& getFullViewport() const { return _fullviewPort; }

private:
    void applyTextureProjection();
    void onBegin();
    void onEnd();
    GroupCommand* groupCommand(Renderer* renderer);
    static backend::TextureBackend* backendOf(Texture2D* texture);

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    Viewport _oldViewport;
    Texture2D* _texture2D = nullptr;
    Texture2D* _depthStencilTexture = nullptr;
    backend::TextureBackend* _oldColorAttachment = nullptr;
    backend::TextureBackend* _oldDepthAttachment = nullptr;
    backend::TextureBackend* _oldStencilAttachment = nullptr;
    RenderTargetFlag _renderTargetFlags = RenderTargetFlag::COLOR;
    RenderTargetFlag _oldRenderTargetFlag = RenderTargetFlag::COLOR;
    Color4F _clearColor{0, 0, 0, 0};
    float _clearDepth = 1.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    ClearFlag _clearFlags = ClearFlag::NONE;
    Sprite* _sprite = nullptr;
    // Made at the first begin: group commands need the renderer's queue ids.
    std::unique_ptr<GroupCommand> _groupCommand;
    CallbackCommand _beginCommand;
    CallbackCommand _endCommand;
    CallbackCommand _beforeClearAttachmentCommand;
    CallbackCommand _afterClearAttachmentCommand;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

}  // namespace engine
