#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/content/PolygonInfo.h"
#include "engine/content/TextureProtocol.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteBatchNode;
class SpriteFrame;
class TextureAtlas;

namespace backend {
class ProgramState;
}

// A textured rectangle: a rect of one texture (possibly stored turned by 90 degrees, possibly
// trimmed inside a larger untrimmed size), stretched to the content size, split into a
// nine-slice grid, or drawn as the mesh of a polygon frame. It submits one triangles command
// per frame, or, inside a sprite batch node, keeps its quad in the batch node's atlas.
//
// Geometry follows the settings lazily only where noted; the setters rebuild the quad at once.
class Sprite : public Node, public TextureProtocol {
public:
    enum class RenderMode : int32_t { Quad = 0, Polygon = 1, Slice9 = 2, BatchQuad = 3 };

    // The texture shown when none is given, shared through the director's texture cache.
    static const char* const WHITE_TEXTURE_KEY;

    // Each factory gives an autoreleased sprite, or null when its initialiser fails.
    static Sprite* create();
    // Never null: a picture the texture cache cannot give is drawn as nothing (TextureCache).
    static Sprite* createWithFile(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithPolygon(const PolygonInfo& info);

    ~Sprite() override;

    // --- Node overrides ---
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    // A render target's image is upside down; its sprites never take a negative y scale.
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float z) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setPositionByCorner(bool byCorner) override;
    // Every form ends in the (child, z, name) one, so batch mode sees each addition.
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeAllChildren;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int z) override;
    void sortChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Batch mode: recomputes a dirty quad in the batch node's space and writes it to the atlas.
    void updateTransform() override;
    void setOpacityModifiesColor(bool value) override { setOpacityModifyRGB(value); }
    bool opacityModifiesColor() const override { return isOpacityModifyRGB(); }
    bool init() override;
    void onColorChanged() override;

    // --- textures and programs ---
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    virtual void setTextureFromFile(const std::string& filename);
    // Null shows the shared white texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }

    // --- geometry ---
    // Rects are in points; the untrimmed size becomes the content size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRectRotated(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);
    // Centre rects have their origin at the top left; anything but (0, 0, 1, 1) slices.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    virtual void setCenterRect(const Rect& rectInPoints);
    virtual Rect getCenterRect() const;

    // --- frames ---
    virtual void setSpriteFrameByName(const std::string& frameName);
    // Null keeps the current frame.
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // Without a stored frame, a temporary one describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName,
                                                  uint32_t frameIndex);

    // Leaves `hole` (in the quad's coordinates, cut to the quad) undrawn and draws the rest of
    // the quad as four bands around it, texture coordinates following the quad's: for a sprite
    // whose middle is always covered by something opaque, or kept off something by a stencil
    // clip, so that none of those pixels is shaded. The bands' inner edges are the hole's own
    // coordinates, so something drawn into the hole at them meets the bands without a seam or
    // an overlap. An empty hole draws the whole quad again; only a plain quad has one.
    void setHole(const Rect& hole);
    const Rect& getHole() const { return _hole; }

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty)
    {
        _dirty = dirty;
        if (dirty)
            SceneChanges::note();
    }
    void setBlendFunc(const BlendFunc& blendFunc) override
    {
        _blendFunc = blendFunc;
        SceneChanges::note();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // --- initialisers ---
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTextureRect(Texture2D* texture, const Rect& rect);
    // The one every other initialiser ends in.
    virtual bool initWithTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFileRect(const std::string& filename, const Rect& rect);

    virtual void setVertexLayout();
    virtual void setProgramFromSources(const char* vertexSource, const char* fragmentSource);
    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoordsOfQuad(const Rect& rect, V3F_C4B_T2F_Quad* quad);
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* quad);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);
    virtual void flipX();
    virtual void flipY();
    virtual void updateTextureUniforms();

    void setProgramType(backend::ProgramType type);
    // Null is refused.
    void setProgramState(backend::ProgramState* programState);
    backend::ProgramState* getProgramState() const { return _programState; }
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // --- state read by the batch node, tests and derived sprites ---
    RenderMode getRenderMode() const { return _renderMode; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const Vec2& getStretchFactor() const { return _stretchFactor; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polygon; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) { _textureAtlas = atlas; }
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }
    bool isInsideBounds() const { return _insideBounds; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }
    const TrianglesCommand& getTrianglesCommand() const { return _trianglesCommand; }

    void updateStretchFactor();
    void updatePolygon();

protected:
    Sprite();

    // Runs after a transform setter: marks this sprite and its sprite children dirty once.
    void markTransformDirty();
    void uploadProjection();
    void updateCulling(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Queues triangles in the sprite's state: nothing without a texture or a program, culled as
    // the sprite is. draw() gives it the quad's, or the bands around a hole.
    void submitTriangles(Renderer* renderer, const Mat4& transform, uint32_t flags,
                         const TrianglesCommand::Triangles& triangles);
    const TrianglesCommand::Triangles& bandsAroundHole();
    void buildNineSlice();
    void flipAxis(int axis, float extent);
    void allocateNineSlice();
    void freeNineSlice();
    void writeBatchQuad(const Mat4& toBatch);
    Texture2D* quadTexture() const;

    TextureAtlas* _textureAtlas = nullptr;
    int _atlasIndex = 0;
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc;
    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    TrianglesCommand _trianglesCommand;
    backend::ProgramState* _programState = nullptr;
    backend::UniformLocation _mvpMatrixLocation;
    // The projection last set into the program state: a sprite at rest sets it only when it changes.
    Mat4 _projectionSet;
    bool _projectionCurrent = false;
    backend::UniformLocation _textureLocation;
    backend::UniformLocation _alphaTextureLocation;
    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    RenderMode _renderMode = RenderMode::Quad;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad{};
    V3F_C4B_T2F* _trianglesVertex = nullptr;
    unsigned short* _trianglesIndex = nullptr;
    PolygonInfo _polygon;
    struct Bands;
    Rect _hole;
    std::unique_ptr<Bands> _bands;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;
};

}  // namespace engine
