/*
 * Draws a textured mesh in one of four modes: a plain quad, a quad in a batch node's atlas, a
 * nine-slice grid or a polygon mesh. Changes to the rect, size or flip run through
 * updateStretchFactor and updatePolygon, which refresh _quad or the grid and let _polygon borrow
 * the arrays. On draw, those triangles, or four bands around a hole, go to the renderer by way of
 * a command member. Batched sprites instead collect dirty flags, and updateTransform writes the
 * transformed quad into the atlas. The texture, rect, trim offset and flip flags must be in place
 * before the geometry is rebuilt, because it is computed from them.
 */
#include "engine/content/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/content/Image.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Animation.h"
#include "engine/core/AnimationCache.h"
#include "engine/core/AnimationFrame.h"
#include "engine/content/DirectorShortcuts.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/scene/Camera.h"

namespace engine {

const char* const Sprite::WHITE_TEXTURE_KEY = "/eng_2x2_white_image";

namespace {

// The nine cells share a 4 x 4 grid of vertices, and each cell needs two triangles: 9 x 6 = 54
// indices.
constexpr int kSliceVertices = 16;
constexpr int kSliceIndices = 54;

TextureCache* textureCache()
{
    return Director::getInstance()->getTextureCache();
}

// A picture the cache cannot load, an empty name among them, comes back as its stand-in.
Texture2D* loadTexture(const std::string& filename)
{
    TextureCache* cache = textureCache();
    return cache == nullptr ? nullptr : cache->addImage(filename);
}

// Built once and then found in the cache under its key. Null means there is no cache or the image
// could not be made.
Texture2D* whiteTexture()
{
    TextureCache* cache = textureCache();
    if (cache == nullptr)
        return nullptr;
    Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY);
    if (texture != nullptr)
        return texture;
    auto* image = new (std::nothrow) Image();
    if (image == nullptr)
        return nullptr;
    // Two by two pixels of four bytes each make the 16 bytes.
    unsigned char white[16];
    std::fill(std::begin(white), std::end(white), 0xFF);
    if (image->initWithRawData(white, sizeof white, 2, 2, 8, false))
        texture = cache->addImageWithKey(image, Sprite::WHITE_TEXTURE_KEY);
    // Drops the creation reference whether or not the cache took the image.
    image->release();
    return texture;
}

Rect scaled(const Rect& rect, float factor)
{
    return {rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
            rect.size.height * factor};
}

// A location counts as set when every stage it names has an offset.
bool isSet(const backend::UniformLocation& location)
{
    // Index 0 holds the vertex stage's offset and index 1 the fragment stage's; a negative offset
    // means the uniform is absent.
    switch (location.shaderStage) {
    case backend::ShaderStage::VERTEX_AND_FRAGMENT:
        return location.location[0] >= 0 && location.location[1] >= 0;
    case backend::ShaderStage::VERTEX: return location.location[0] >= 0;
    default: return location.location[1] >= 0;
    }
}

// The first point is the bottom left and the second the top right; passing equal points collapses
// the quad.
void setPositions(V3F_C4B_T2F_Quad& quad, float x1, float y1, float x2, float y2, float z)
{
    quad.bl.vertices = Vec3(x1, y1, z);
    quad.br.vertices = Vec3(x2, y1, z);
    quad.tl.vertices = Vec3(x1, y2, z);
    quad.tr.vertices = Vec3(x2, y2, z);
}

}  // namespace

// --- creation ---

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    // Points _polygon back at the quad before the grid is deleted, so that it keeps no pointer
    // into freed arrays.
    freeNineSlice();
    if (_spriteFrame != nullptr)
        _spriteFrame->release();
    if (_texture != nullptr)
        _texture->release();
    if (_programState != nullptr)
        _programState->release();
}

Sprite* Sprite::create()
{
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr ? autoreleaseIfInitialised(sprite, sprite->init()) : nullptr;
}

Sprite* Sprite::createWithFile(const std::string& filename)
{
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr ? autoreleaseIfInitialised(sprite, sprite->initWithFile(filename)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr ? autoreleaseIfInitialised(sprite, sprite->initWithTexture(texture)) : nullptr;
}

Sprite* Sprite::createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr
               ? autoreleaseIfInitialised(sprite, sprite->initWithTextureRectRotated(texture, rect, rotated))
               : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr)
        return nullptr;
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr ? autoreleaseIfInitialised(sprite, sprite->initWithSpriteFrame(frame)) : nullptr;
}

// An unknown name that yields a null frame gives a null sprite through createWithSpriteFrame.
Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithPolygon(const PolygonInfo& info)
{
    auto* sprite = new (std::nothrow) Sprite();
    return sprite != nullptr ? autoreleaseIfInitialised(sprite, sprite->initWithPolygon(info)) : nullptr;
}

// With no texture given, setTexture puts the white one in its place, and the zero rect leaves
// nothing visible until a size is set.
bool Sprite::init()
{
    initWithTextureRect(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    Rect rect;
    if (texture != nullptr)
        rect.size = texture->getContentSize();
    return initWithTextureRectRotated(texture, rect, false);
}

bool Sprite::initWithTextureRect(Texture2D* texture, const Rect& rect)
{
    return initWithTextureRectRotated(texture, rect, false);
}

// Puts the sprite into a known state. The texture has to come before the rect, because texture
// coordinates are divided by the texture's pixel size.
bool Sprite::initWithTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated)
{
    SceneChanges::note();
    const bool result = Node::init();
    if (result) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _flippedX = false;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad{};
        _quad.setColor(Color4B::WHITE);
        setTexture(texture);
        setTextureRectRotated(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    // setBatchNode above cleared both flags, so they are raised again to have the first
    // updateTransform write the quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = loadTexture(filename);
    if (texture == nullptr)
        return false;
    return initWithTextureRect(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithFileRect(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = loadTexture(filename);
    return texture != nullptr && initWithTextureRect(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName)
{
    // Refuses an empty name without asking the cache; a null frame is refused one call further
    // down.
    if (frameName.empty())
        return false;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr)
        return false;
    // This call treats the frame's rect as untrimmed. setSpriteFrame then supplies the original
    // size, the trim offset and any mesh, so it has to come second.
    const bool result =
        initWithTextureRectRotated(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    SceneChanges::note();
    Texture2D* texture = loadTexture(info.filename);
    if (texture == nullptr || !initWithTexture(texture))
        return false;
    // Copies the mesh into arrays of the sprite's own. It must follow initWithTexture, which
    // points _polygon at the quad.
    _polygon = info;
    _renderMode = RenderMode::Polygon;
    const float scale = directorshortcuts::contentScale();
    // The info's rect is in pixels: 200 wide at a content scale of 2 becomes 100 points.
    Node::setContentSize(Size(info.rect.size.width / scale, info.rect.size.height / scale));
    return true;
}

// --- textures, programs and blending ---

void Sprite::setTexture(Texture2D* texture)
{
    SceneChanges::note();
    Texture2D* alpha = texture != nullptr ? texture->getAlphaTexture() : nullptr;
    const bool separateAlpha = alpha != nullptr && alpha->getBackendTexture() != nullptr;
    // The separate-alpha program is used only if the alpha texture has a backend texture to bind.
    // The choice is made before the white texture steps in, so a null texture gets the ordinary
    // program.
    setProgramType(separateAlpha ? backend::ProgramType::SEPARATE_ALPHA_TEXTURE
                                 : backend::ProgramType::POSITION_TEXTURE_COLOR);
    if (texture == nullptr)
        texture = whiteTexture();
    // A batched sprite draws from the atlas's texture, so its own texture and blend function are
    // left alone.
    if (_renderMode != RenderMode::BatchQuad) {
        assignRetained(_texture, texture);
        updateBlendFunc();
    }
    // Setting the program may have bound the previous texture or bound nothing at all, so the
    // binding is done again with the final one.
    updateTextureUniforms();
}

void Sprite::setTextureFromFile(const std::string& filename)
{
    Texture2D* texture = loadTexture(filename);
    setTexture(texture);
    // The whole picture is shown from here on, so the trim offset of an earlier frame must go
    // before the rect is applied.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    Rect rect;
    if (texture != nullptr)
        rect.size = texture->getContentSize();
    setTextureRect(rect);
}

// Does nothing when the type already matches. setTexture calls this, so a program state of another
// type set earlier is replaced.
void Sprite::setProgramType(backend::ProgramType type)
{
    if (_programState != nullptr && _programState->getProgram()->getProgramType() == type)
        return;
    backend::Program* program = backend::Program::getBuiltinProgram(type);
    if (program == nullptr)
        return;
    auto* state = new (std::nothrow) backend::ProgramState(program);
    if (state == nullptr)
        return;
    setProgramState(state);
    // setProgramState has taken its own reference; this drops the one from creation.
    state->release();
}

// Null is ignored and the old state stays. Uniform locations belong to one program, so they are
// looked up again before anything is bound through them.
void Sprite::setProgramState(backend::ProgramState* programState)
{
    SceneChanges::note();
    if (programState == nullptr)
        return;
    assignRetained(_programState, programState);
    _trianglesCommand.getPipelineDescriptor().programState = programState;
    _mvpMatrixLocation = programState->getBuiltinUniformLocation(backend::Uniform::MVP_MATRIX);
    _textureLocation = programState->getBuiltinUniformLocation(backend::Uniform::TEXTURE);
    _alphaTextureLocation = programState->getBuiltinUniformLocation(backend::Uniform::TEXTURE1);
    setVertexLayout();
    updateTextureUniforms();
    // The new state has not been given the projection yet, so the record of the last upload must
    // not suppress this one.
    _projectionCurrent = false;
    uploadProjection();
}

void Sprite::setProgramFromSources(const char* vertexSource, const char* fragmentSource)
{
    backend::Device* device = backend::Device::getInstance();
    if (device == nullptr || vertexSource == nullptr || fragmentSource == nullptr)
        return;
    backend::Program* program = device->newProgram(vertexSource, fragmentSource);
    if (program == nullptr)
        return;
    auto* state = new (std::nothrow) backend::ProgramState(program);
    if (state != nullptr) {
        setProgramState(state);
        state->release();
    }
    // Drops the creation reference on both paths, whether or not a state could be made.
    program->release();
}

void Sprite::setVertexLayout()
{
    if (_programState == nullptr)
        return;
    V3F_C4B_T2F::describeLayout(*_programState);
}

void Sprite::updateTextureUniforms()
{
    if (_programState == nullptr || _texture == nullptr || _texture->getBackendTexture() == nullptr)
        return;
    _programState->setTexture(_textureLocation, 0, _texture->getBackendTexture());
    Texture2D* alpha = _texture->getAlphaTexture();
    // The colour texture takes slot 0 and the alpha texture slot 1, which is bound only when there
    // is one.
    if (alpha != nullptr && alpha->getBackendTexture() != nullptr)
        _programState->setTexture(_alphaTextureLocation, 1, alpha->getBackendTexture());
}

void Sprite::uploadProjection()
{
    if (_trianglesCommand.getPipelineDescriptor().programState == nullptr ||
        !isSet(_mvpMatrixLocation))
        return;
    const Mat4& projection =
        Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    // Skips the upload if the matrix is the same byte for byte. Zeros of opposite sign count as
    // different, which costs one extra upload and nothing more.
    if (_projectionCurrent && std::memcmp(_projectionSet.m, projection.m, sizeof projection.m) == 0)
        return;
    _programState->setUniform(_mvpMatrixLocation, projection.m, sizeof(projection.m));
    _projectionSet = projection;
    _projectionCurrent = true;
}

void Sprite::updateBlendFunc()
{
    SceneChanges::note();
    _trianglesCommand.getPipelineDescriptor().blendDescriptor.blendEnabled = true;
    const bool premultiplied = hasPremultipliedTexture();
    // Replaces any blend function set before, so a custom one has to be set after setTexture, as
    // RenderTexture does.
    _blendFunc = BlendFunc::alphaBlend(premultiplied);
    setOpacityModifyRGB(premultiplied);
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    // Leaves early when nothing changes, which spares rewriting all vertex colours.
    if (_opacityModifyRGB == modify)
        return;
    SceneChanges::note();
    _opacityModifyRGB = modify;
    onColorChanged();
}

void Sprite::onColorChanged()
{
    Color4B color(_effectiveColor.r, _effectiveColor.g, _effectiveColor.b, _effectiveOpacity);
    if (_opacityModifyRGB) {
        // Premultiplied colours are scaled by opacity and truncated: red 200 at opacity 128 gives
        // 100.39, stored as 100.
        const float factor = static_cast<float>(_effectiveOpacity) / 255.0f;
        color.r = static_cast<uint8_t>(factor * static_cast<float>(color.r));
        color.g = static_cast<uint8_t>(factor * static_cast<float>(color.g));
        color.b = static_cast<uint8_t>(factor * static_cast<float>(color.b));
    }
    // _quad is coloured separately below, because a polygon or nine-slice mesh lives in other
    // arrays.
    V3F_C4B_T2F* verts = _polygon.triangles.verts;
    for (int i = 0; verts != nullptr && i < _polygon.triangles.vertCount; ++i)
        verts[i].colors = color;
    _quad.setColor(color);
    if (_renderMode != RenderMode::BatchQuad)
        return;
    // An index of -1 means there is no place in the atlas yet, so the new colour waits for
    // updateTransform; otherwise the atlas is updated at once.
    if (_atlasIndex == -1)
        setDirty(true);
    else if (_textureAtlas != nullptr)
        _textureAtlas->updateQuad(_quad, _atlasIndex);
}

// --- frames ---

void Sprite::setSpriteFrameByName(const std::string& frameName)
{
    if (frameName.empty())
        return;
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr)
        return;
    SceneChanges::note();
    // Takes a reference to the frame, which the destructor gives back.
    assignRetained(_spriteFrame, frame);
    // Must be set before setTextureRectRotated, which works out the vertex positions from it.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    if (frame->getTexture() != _texture)
        setTexture(frame->getTexture());
    _rectRotated = frame->isRotated();
    setTextureRectRotated(frame->getRect(), _rectRotated, frame->getOriginalSize());
    if (frame->hasPolygonInfo()) {
        // The frame's mesh is stored unflipped and with its own colours. The copy is therefore
        // mirrored for each set flag and then recoloured, using the content size set just above.
        _polygon = frame->getPolygonInfo();
        _renderMode = RenderMode::Polygon;
        if (_flippedX)
            flipX();
        if (_flippedY)
            flipY();
        onColorChanged();
    }
    if (frame->hasAnchorPoint())
        setAnchorPoint(frame->getAnchorPoint());
}

// Compares rect, texture and offset rather than the frame pointer, so a different frame object
// with the same values also counts as displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    return frame != nullptr && frame->getRect().equals(_rect) &&
           frame->getTexture() == _texture &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame != nullptr)
        return _spriteFrame;
    const float scale = directorshortcuts::contentScale();
    // Without a held frame, one is built from the current state. The sprite keeps points while the
    // frame is made from pixels, hence the scaling of rect, offset and size.
    return SpriteFrame::createWithTextureInPixels(
        _texture, scaled(_rect, scale), _rectRotated, _unflippedOffsetPositionFromCenter * scale,
        Size(_originalContentSize.width * scale, _originalContentSize.height * scale));
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName,
                                              uint32_t frameIndex)
{
    if (animationName.empty())
        return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    // An index past the last frame is ignored, so the picture stays as it was.
    if (animation == nullptr || frameIndex >= animation->getFrames().size())
        return;
    AnimationFrame* frame = animation->getFrames().at(frameIndex);
    if (frame != nullptr)
        setSpriteFrame(frame->getSpriteFrame());
}

// --- drawing ---

struct Sprite::Bands {
    // Four bands of four vertices and six indices each; a band of no width or height still takes
    // its place.
    V3F_C4B_T2F vertices[16]{};
    unsigned short indices[24]{};
    TrianglesCommand::Triangles triangles;
    // What the bands were cut from: a sprite at rest keeps them from frame to frame.
    V3F_C4B_T2F low{};
    V3F_C4B_T2F high{};
    Rect hole;
    // Stays false until the first cut, so the zeroed copies above are never taken for a match.
    bool cut = false;
};

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // The hole counts only in Quad mode; in the other modes the full mesh is drawn.
    const bool holed = _bands != nullptr && _renderMode == RenderMode::Quad;
    submitTriangles(renderer, transform, flags, holed ? bandsAroundHole() : _polygon.getTriangles());
}

// The hole is given in the same space as the quad's vertices. A width or height of zero or less
// removes it and frees the bands.
void Sprite::setHole(const Rect& hole)
{
    if (hole.equals(_hole))
        return;
    SceneChanges::note();
    _hole = hole;
    if (hole.size.width <= 0.0f || hole.size.height <= 0.0f)
        _bands.reset();
    else if (_bands == nullptr)
        _bands = std::make_unique<Bands>();
}

// Below, above, left of and right of the hole, each a quad in the sprite's own vertex order.
const TrianglesCommand::Triangles& Sprite::bandsAroundHole()
{
    const V3F_C4B_T2F& low = _quad.bl;
    const V3F_C4B_T2F& high = _quad.tr;
    // The saved corners include colour and texture coordinates, so recolouring or changing the
    // rect forces a new cut just as moving the hole does.
    if (_bands->cut && std::memcmp(&_bands->low, &low, sizeof low) == 0 &&
        std::memcmp(&_bands->high, &high, sizeof high) == 0 &&
        std::memcmp(&_bands->hole, &_hole, sizeof _hole) == 0)
        return _bands->triangles;
    _bands->low = low;
    _bands->high = high;
    _bands->hole = _hole;
    _bands->cut = true;
    const float x0 = low.vertices.x;
    const float x1 = high.vertices.x;
    const float y0 = low.vertices.y;
    const float y1 = high.vertices.y;
    // Keeps the hole inside the quad. For a quad from 0 to 100 both ways and a hole from -20 to 30
    // across and 30 to 70 up, hx0 is 0 and hx1 is 30, so the left band has no width. A hole wholly
    // to the right collapses onto x = 100 and the full quad is drawn. The min and max give
    // std::clamp ordered bounds even if the corners are reversed.
    const float hx0 = std::clamp(_hole.getMinX(), std::min(x0, x1), std::max(x0, x1));
    const float hx1 = std::clamp(_hole.getMaxX(), hx0, std::max(x0, x1));
    const float hy0 = std::clamp(_hole.getMinY(), std::min(y0, y1), std::max(y0, y1));
    const float hy1 = std::clamp(_hole.getMaxY(), hy0, std::max(y0, y1));
    // The lower and upper bands span the full width, while the side bands only reach from hy0 to
    // hy1, so the bands do not overlap and no pixel is blended twice.
    const float bands[4][4] = {{x0, y0, x1, hy0}, {x0, hy1, x1, y1}, {x0, hy0, hx0, hy1}, {hx1, hy0, x1, hy1}};
    auto vertexAt = [&](float x, float y) {
        V3F_C4B_T2F vertex = low;
        vertex.vertices.x = x;
        vertex.vertices.y = y;
        // A quad with no extent would divide by zero; the share is 0 instead.
        const float u = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0f;
        const float v = y1 != y0 ? (y - y0) / (y1 - y0) : 0.0f;
        vertex.texCoords.u = low.texCoords.u + u * (high.texCoords.u - low.texCoords.u);
        vertex.texCoords.v = low.texCoords.v + v * (high.texCoords.v - low.texCoords.v);
        return vertex;
    };
    const unsigned short* quadOrder = PolygonInfo::quadIndices();
    for (int band = 0; band < 4; ++band) {
        const float* b = bands[band];
        V3F_C4B_T2F* corner = &_bands->vertices[4 * band];
        // Top left, bottom left, top right, bottom right, the order the shared index list expects.
        // For band 2 the list 0, 1, 2, 3, 2, 1 becomes 8, 9, 10, 11, 10, 9.
        corner[0] = vertexAt(b[0], b[3]);
        corner[1] = vertexAt(b[0], b[1]);
        corner[2] = vertexAt(b[2], b[3]);
        corner[3] = vertexAt(b[2], b[1]);
        for (int k = 0; k < 6; ++k)
            _bands->indices[6 * band + k] = static_cast<unsigned short>(4 * band + quadOrder[k]);
    }
    // The triangles point into the same Bands object, so they are valid only as long as _bands is
    // not reset.
    _bands->triangles = {_bands->vertices, _bands->indices, 16, 24};
    return _bands->triangles;
}

void Sprite::submitTriangles(Renderer* renderer, const Mat4& transform, uint32_t flags,
                             const TrianglesCommand::Triangles& triangles)
{
    // A sprite without a texture or program queues nothing.
    if (_texture == nullptr || _texture->getBackendTexture() == nullptr ||
        _programState == nullptr)
        return;
    // Reads the projection at queue time, so a sprite visited between a render texture's begin and
    // end gets that texture's projection.
    uploadProjection();
    updateCulling(renderer, transform, flags);
    if (!_insideBounds || renderer == nullptr)
        return;
    // The command is a member and the mesh arrays are passed by pointer, so both have to stay
    // alive until the renderer has drawn them.
    _trianglesCommand.init(_globalZOrder, _texture->getBackendTexture(), _blendFunc, triangles,
                           transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

// Keeps the last answer in _insideBounds and reuses it only for the default camera with neither
// the sprite nor the view changed. Any other camera is checked afresh, since the stored answer may
// come from a different view.
void Sprite::updateCulling(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        // There is no view to test against without a camera, so the sprite counts as visible.
        _insideBounds = true;
    } else if (camera != Camera::getDefaultCamera() || (flags & FLAGS_TRANSFORM_DIRTY) != 0 ||
               camera->isViewProjectionUpdated()) {
        _insideBounds = renderer == nullptr || renderer->checkVisibility(transform, _contentSize);
    }
}

std::string Sprite::getDescription() const
{
    Texture2D* texture = quadTexture();
    char text[96];
    // snprintf cuts the text to fit the buffer and terminates it.
    std::snprintf(text, sizeof text, "<Sprite | Tag = %d, TextureID = %p>", _tag,
                  texture != nullptr ? static_cast<void*>(texture->getBackendTexture()) : nullptr);
    return text;
}

// Texture coordinates must be divided by the size of the texture really drawn from, which for a
// batched sprite is the atlas's. Null is possible, and callers test for it.
Texture2D* Sprite::quadTexture() const
{
    if (_renderMode == RenderMode::BatchQuad)
        return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
    return _texture;
}

// --- batch mode, dirty state and children ---

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    SceneChanges::note();
    _batchNode = batchNode;
    // Joining a batch leaves _atlasIndex as it is and holds the atlas by plain pointer, without
    // taking a reference.
    if (batchNode != nullptr) {
        _renderMode = RenderMode::BatchQuad;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
        return;
    }
    if (_renderMode == RenderMode::Polygon)
        _polygon.setQuad(&_quad);  // the mesh of the frame no longer applies
    // A nine-slice sprite keeps its mode, because its grid is still allocated.
    if (_renderMode != RenderMode::Slice9)
        _renderMode = RenderMode::Quad;
    _atlasIndex = -1;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    // In a batch, _quad holds positions already transformed into the batch's space. They are
    // written again in the sprite's own space, from which draw applies the transform.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    setPositions(_quad, x1, y1, x1 + _rect.size.width, y1 + _rect.size.height, 0.0f);
}

void Sprite::markTransformDirty()
{
    // If the flag is set, the sprites below were marked at that time, so a run of setters walks
    // the children once. updateTransform clears the flag again.
    if (_recursiveDirty)
        return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty())
        setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // Children that are not sprites have no quad to rewrite and are passed over.
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively()
{
    if (_childrenOrderDirty)
        return;
    _childrenOrderDirty = true;
    // Climbs to the batch node, marking each sprite on the way, so that sorting from the top
    // reaches this level. A sprite already marked returns at once.
    for (Node* node = _parent; node != nullptr && node != static_cast<Node*>(_batchNode);
         node = node->getParent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            sprite->setReorderChildDirtyRecursively();
    }
}

// This and the setters below let Node store the value first and then mark the sprite dirty, so
// that a batched quad is written again with the new transform.
void Sprite::setScaleX(float scaleX)
{
    Node::setScaleX(scaleX);
    markTransformDirty();
}

void Sprite::setScaleY(float scaleY)
{
    const bool renderTarget = _texture != nullptr && _texture->isRenderTarget();
    // For a render-target texture the sign is dropped: -2 is stored as 2. RenderTexture marks its
    // colour texture this way.
    Node::setScaleY(renderTarget ? std::fabs(scaleY) : scaleY);
    markTransformDirty();
}

void Sprite::setScale(float scale)
{
    Node::setScale(scale);
    markTransformDirty();
}

void Sprite::setScale(float scaleX, float scaleY)
{
    Node::setScale(scaleX, scaleY);
    markTransformDirty();
}

void Sprite::setPosition(const Vec2& position)
{
    Node::setPosition(position);
    markTransformDirty();
}

void Sprite::setPosition(float x, float y)
{
    Node::setPosition(x, y);
    markTransformDirty();
}

void Sprite::setPositionZ(float z)
{
    Node::setPositionZ(z);
    markTransformDirty();
}

void Sprite::setSkewX(float skewX)
{
    Node::setSkewX(skewX);
    markTransformDirty();
}

void Sprite::setSkewY(float skewY)
{
    Node::setSkewY(skewY);
    markTransformDirty();
}

void Sprite::setAnchorPoint(const Vec2& anchor)
{
    Node::setAnchorPoint(anchor);
    markTransformDirty();
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    // Visibility matters to the quad too: updateTransform collapses the quad of a hidden sprite.
    markTransformDirty();
}

void Sprite::setRotation(float rotation)
{
    Node::setRotation(rotation);
    markTransformDirty();
}

void Sprite::setRotationSkewX(float rotationX)
{
    Node::setRotationSkewX(rotationX);
    markTransformDirty();
}

void Sprite::setRotationSkewY(float rotationY)
{
    Node::setRotationSkewY(rotationY);
    markTransformDirty();
}

void Sprite::setPositionByCorner(bool byCorner)
{
    Node::setPositionByCorner(byCorner);
}

void Sprite::addChild(Node* child)
{
    if (child != nullptr)
        addChild(child, child->getZOrder(), child->getName());
}

void Sprite::addChild(Node* child, int z)
{
    if (child != nullptr)
        addChild(child, z, child->getName());
}

void Sprite::addChild(Node* child, int z, int tag)
{
    if (child == nullptr)
        return;
    if (_renderMode == RenderMode::BatchQuad) {
        // Only sprites go into the atlas; other nodes become ordinary children.
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->appendChild(sprite);
        // The test avoids a needless climb through the parents when this level is already waiting
        // to be sorted.
        if (!_childrenOrderDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, z, tag);
}

void Sprite::addChild(Node* child, int z, const std::string& name)
{
    if (child == nullptr)
        return;
    if (_renderMode == RenderMode::BatchQuad) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->appendChild(sprite);
        if (!_childrenOrderDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChild(child, z, name);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    // Without this test, a sprite that belongs to another parent could be taken out of the atlas.
    if (child == nullptr || !_children.contains(child))
        return;
    if (_renderMode == RenderMode::BatchQuad) {
        // The atlas entry goes first, while the child is still held by this node; removal may drop
        // its last reference.
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildren(bool cleanup)
{
    if (_renderMode == RenderMode::BatchQuad) {
        // Each sprite child leaves the atlas before the list is emptied, since afterwards there is
        // nothing left to walk.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildren(cleanup);
}

void Sprite::reorderChild(Node* child, int z)
{
    if (_renderMode == RenderMode::BatchQuad && !_childrenOrderDirty) {
        setReorderChildDirtyRecursively();
        // The batch node has to hear of it too, because it draws from a single atlas whose order
        // depends on the children's order.
        _batchNode->setReorderChildDirty(true);
    }
    Node::reorderChild(child, z);
}

void Sprite::sortChildren()
{
    if (!_childrenOrderDirty)
        return;
    Node::sortChildren();
    if (_renderMode == RenderMode::BatchQuad) {
        // Reordering can change atlas order deeper down as well, so in a batch the sort goes on
        // through the children.
        for (Node* child : _children)
            child->sortChildren();
    }
}

void Sprite::updateTransform()
{
    if (_dirty) {
        // Null for a sprite directly under the batch node, whose own transform then already leads
        // to the batch's space.
        auto* parentSprite = _parent != static_cast<Node*>(_batchNode)
                                 ? dynamic_cast<Sprite*>(_parent)
                                 : nullptr;
        if (!_visible || (parentSprite != nullptr && parentSprite->_shouldBeHidden)) {
            // The quad keeps its atlas slot but shrinks to a point, so nothing shows. The hidden
            // mark is read by sprite children, which collapse in turn.
            setPositions(_quad, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // Builds on the parent's matrix, so the parent must have been updated first.
            _transformToBatch = parentSprite != nullptr
                                    ? parentSprite->_transformToBatch * getTransformToParent()
                                    : getTransformToParent();
            writeBatchQuad(_transformToBatch);
            // Flip flags may have changed since the last write, because flipping a batched sprite
            // only marks it dirty.
            setTextureCoords(_rect);
        }
        if (_textureAtlas != nullptr)
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::writeBatchQuad(const Mat4& m)
{
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    const float* e = m.m;
    auto at = [e, this](float x, float y) {
        // The matrix is stored by columns, with the translation at 12 and 13. With scale 2 and
        // translation (10, 5), the point (3, 4) goes to (16, 13). Depth is the sprite's own z and
        // does not pass through the matrix.
        return Vec3(e[12] + x * e[0] + y * e[4], e[13] + x * e[1] + y * e[5], _positionZ);
    };
    _quad.bl.vertices = at(x1, y1);
    _quad.br.vertices = at(x2, y1);
    _quad.tl.vertices = at(x1, y2);
    _quad.tr.vertices = at(x2, y2);
}

// --- geometry ---

void Sprite::setTextureRect(const Rect& rect)
{
    // Treats the rect as unrotated and untrimmed, so content size and rect size agree.
    setTextureRectRotated(rect, false, rect.size);
}

void Sprite::setTextureRectRotated(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    SceneChanges::note();
    _rectRotated = rotated;
    // Calls Node's version, because the sprite's own would rebuild the geometry from the old rect.
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    // The rect must be stored before the stretch factor, and that before the polygon, as each step
    // reads the one before it.
    setVertexRect(rect);
    updateStretchFactor();
    updatePolygon();
}

void Sprite::setVertexRect(const Rect& rect)
{
    SceneChanges::note();
    _rect = rect;
}

void Sprite::setContentSize(const Size& size)
{
    // The original size is left alone, so the difference between the two becomes the stretch.
    Node::setContentSize(size);
    updateStretchFactor();
    updatePolygon();
}

void Sprite::updateStretchFactor()
{
    const Size& content = getContentSize();
    const float width = _rect.size.width;
    const float height = _rect.size.height;
    // fmax picks 0 over the NaN of a zero-by-zero division.
    if (_renderMode == RenderMode::Quad) {
        // Content 150 wide over an original 100 gives a stretch of 1.5.
        _stretchFactor = Vec2(std::fmax(0.0f, content.width / _originalContentSize.width),
                              std::fmax(0.0f, content.height / _originalContentSize.height));
    } else if (_renderMode == RenderMode::Slice9) {
        // For an untrimmed 100-point rect with its centre from 0.3 to 0.7, a content width of 160
        // leaves 160 - 30 - 30 = 100 for a 40-point centre, a stretch of 2.5. A content width of
        // 50 would leave -10, which becomes 0.
        const Rect& c = _centerRectNormalized;
        // What is left for the centre once the trim margin and the fixed sides are taken off.
        const float centreWidth = (content.width - (_originalContentSize.width - width)) -
                                  width * c.origin.x -
                                  width * (1.0f - c.origin.x - c.size.width);
        const float centreHeight = (content.height - (_originalContentSize.height - height)) -
                                   height * c.origin.y -
                                   height * (1.0f - c.origin.y - c.size.height);
        _stretchFactor = Vec2(std::fmax(0.0f, centreWidth / (width * c.size.width)),
                              std::fmax(0.0f, centreHeight / (height * c.size.height)));
    }
}

void Sprite::updatePolygon()
{
    // A polygon mesh is left as it is: it does not follow the rect or content size.
    if (_renderMode == RenderMode::Quad || _renderMode == RenderMode::BatchQuad) {
        const Rect quadRect(0.0f, 0.0f, _rect.size.width * _stretchFactor.x,
                            _rect.size.height * _stretchFactor.y);
        setTextureCoordsOfQuad(_rect, &_quad);
        setVertexCoords(quadRect, &_quad);
        // Borrows _quad, so later changes to its corners show without another call.
        _polygon.setQuad(&_quad);
    } else if (_renderMode == RenderMode::Slice9) {
        buildNineSlice();
    }
}

void Sprite::setTextureCoords(const Rect& rect)
{
    setTextureCoordsOfQuad(rect, &_quad);
}

void Sprite::setTextureCoordsOfQuad(const Rect& rect, V3F_C4B_T2F_Quad* quad)
{
    SceneChanges::note();
    Texture2D* texture = quadTexture();
    // With no texture size to divide by, the old coordinates stay.
    if (texture == nullptr)
        return;
    const Rect pixels = scaled(rect, directorshortcuts::contentScale());
    const auto wide = static_cast<float>(texture->getPixelsWide());
    const auto high = static_cast<float>(texture->getPixelsHigh());
    float rw = pixels.size.width;
    float rh = pixels.size.height;
    // A rotated rect keeps its unrotated size but lies turned in the texture.
    if (_rectRotated)
        std::swap(rw, rh);
    // On a 100 x 200 pixel texture at content scale 1, the rect (10, 20, 30, 40) gives left 0.1,
    // right 0.4, top 0.1 and bottom 0.3. Rotated, it covers 40 x 30 pixels, so right is 0.5 and
    // bottom 0.25.
    float left = pixels.origin.x / wide;
    float right = (pixels.origin.x + rw) / wide;
    float top = pixels.origin.y / high;
    float bottom = (pixels.origin.y + rh) / high;
    if (!_rectRotated) {
        if (_flippedX)
            std::swap(left, right);
        if (_flippedY)
            std::swap(top, bottom);
        quad->bl.texCoords = Tex2F(left, bottom);
        quad->br.texCoords = Tex2F(right, bottom);
        quad->tl.texCoords = Tex2F(left, top);
        quad->tr.texCoords = Tex2F(right, top);
    } else {
        // In a rotated rect the sprite's x axis runs down the texture and its y axis across it, so
        // each flip swaps the other pair.
        if (_flippedY)
            std::swap(left, right);
        if (_flippedX)
            std::swap(top, bottom);
        quad->bl.texCoords = Tex2F(left, top);
        quad->br.texCoords = Tex2F(left, bottom);
        quad->tl.texCoords = Tex2F(right, top);
        quad->tr.texCoords = Tex2F(right, bottom);
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* quad)
{
    SceneChanges::note();
    // The offset is measured from the centre, so a flip only changes its sign. With an original
    // width of 100, a rect width of 60 and an offset of 5, the left edge lies at 5 + 20 = 25, or
    // at -5 + 20 = 15 when flipped.
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        relative.x = -relative.x;
    if (_flippedY)
        relative.y = -relative.y;
    // Centre the trimmed rect in its untrimmed size, then move it by the trim offset.
    _offsetPosition =
        Vec2(relative.x + (_originalContentSize.width - _rect.size.width) / 2.0f,
             relative.y + (_originalContentSize.height - _rect.size.height) / 2.0f);
    if (_renderMode == RenderMode::BatchQuad) {
        // Batched positions also depend on the transform, so they are left to writeBatchQuad; only
        // the offset is needed now.
        setDirty(true);
        return;
    }
    Vec2 offset = _offsetPosition;
    if (_renderMode == RenderMode::Quad)
        offset = Vec2(offset.x * _stretchFactor.x, offset.y * _stretchFactor.y);
    const float x1 = offset.x + rect.origin.x;
    const float y1 = offset.y + rect.origin.y;
    setPositions(*quad, x1, y1, x1 + rect.size.width, y1 + rect.size.height, 0.0f);
}

void Sprite::setCenterRectNormalized(const Rect& rect)
{
    // Batched and polygon sprites have no centre to stretch, so the call is ignored.
    if (_renderMode != RenderMode::Quad && _renderMode != RenderMode::Slice9)
        return;
    // Callers count y from the top and the sprite stores it from the bottom: y 0.2 with height 0.5
    // is stored as 1 - 0.2 - 0.5 = 0.3.
    const Rect bottomLeft(rect.origin.x, 1.0f - rect.origin.y - rect.size.height,
                          rect.size.width, rect.size.height);
    if (bottomLeft.equals(_centerRectNormalized))
        return;
    SceneChanges::note();
    _centerRectNormalized = bottomLeft;
    // A centre that covers everything leaves no fixed sides, so a plain quad does the job and the
    // grid is freed.
    if (bottomLeft.equals(Rect(0.0f, 0.0f, 1.0f, 1.0f))) {
        _renderMode = RenderMode::Quad;
        freeNineSlice();
    } else if (_renderMode != RenderMode::Slice9) {
        _renderMode = RenderMode::Slice9;
        allocateNineSlice();
    }
    // Runs after the mode switch, since both calls choose their formula by _renderMode.
    updateStretchFactor();
    updatePolygon();
    onColorChanged();
}

Rect Sprite::getCenterRectNormalized() const
{
    const Rect& c = _centerRectNormalized;
    // The formula that flips y for storing also undoes it.
    return {c.origin.x, 1.0f - c.origin.y - c.size.height, c.size.width, c.size.height};
}

void Sprite::setCenterRect(const Rect& rectInPoints)
{
    if (_renderMode != RenderMode::Quad && _renderMode != RenderMode::Slice9)
        return;
    // A sprite without a size would lead to divisions by zero below.
    if (_originalContentSize.equals(Size::ZERO))
        return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    // In a 60 x 40 rect, the centre (15, 10, 30, 20) becomes (0.25, 0.25, 0.5, 0.5).
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h,
                                 rectInPoints.size.width / w, rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const
{
    Rect rect = getCenterRectNormalized();
    rect.origin.x *= _rect.size.width;
    rect.size.width *= _rect.size.width;
    rect.origin.y *= _rect.size.height;
    rect.size.height *= _rect.size.height;
    return rect;
}

void Sprite::allocateNineSlice()
{
    // Gives up any earlier grid first, so a second call does not leak it.
    freeNineSlice();
    _trianglesVertex = new V3F_C4B_T2F[kSliceVertices]();
    _trianglesIndex = new unsigned short[kSliceIndices];
    // Two counter-clockwise triangles per cell of the 4 x 4 vertex grid.
    for (int cell = 0; cell < 9; ++cell) {
        // The cell's lower left vertex. The integer division skips the last grid column: cells 0,
        // 1, 2 start at 0, 1, 2, cells 3 to 5 at 4, 5, 6 and cells 6 to 8 at 8, 9, 10.
        const auto b = static_cast<unsigned short>((4 * cell) / 3);
        const unsigned short six[] = {static_cast<unsigned short>(b + 4), b,
                                      static_cast<unsigned short>(b + 5),
                                      static_cast<unsigned short>(b + 1),
                                      static_cast<unsigned short>(b + 5), b};
        std::copy(std::begin(six), std::end(six), _trianglesIndex + cell * 6);
    }
}

void Sprite::freeNineSlice()
{
    // _polygon only borrows the grid, so it is pointed elsewhere before the arrays go. The null
    // test stops an empty mesh from matching an absent grid.
    if (_polygon.triangles.verts == _trianglesVertex && _trianglesVertex != nullptr)
        _polygon.setQuad(&_quad);
    delete[] _trianglesVertex;
    delete[] _trianglesIndex;
    // Cleared pointers make a second call harmless and tell buildNineSlice that there is no grid.
    _trianglesVertex = nullptr;
    _trianglesIndex = nullptr;
}

void Sprite::buildNineSlice()
{
    SceneChanges::note();
    if (_trianglesVertex == nullptr)
        return;
    const float x = _rect.origin.x;
    const float y = _rect.origin.y;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    const Rect& c = _centerRectNormalized;
    const float cx1 = c.origin.x;
    const float cx2 = c.origin.x + c.size.width;
    const float cy1 = c.origin.y;
    const float cy2 = c.origin.y + c.size.height;

    // The split in the texture, where a rotated rect lies turned.
    float tx1 = cx1, tx2 = cx2, ty1 = cy1, ty2 = cy2, sw = w, sh = h;
    if (_rectRotated) {
        // The texture's x follows the sprite's y, and its rows run along the sprite's x. Rows are
        // counted from the bottom here, hence the reversal: a centre from 0.2 to 0.6 across
        // becomes 0.4 to 0.8.
        tx1 = cy1;
        tx2 = cy2;
        ty1 = 1.0f - cx2;
        ty2 = 1.0f - cx1;
        std::swap(sw, sh);
    }
    const float tw[3] = {sw * tx1, sw * (tx2 - tx1), sw * (1.0f - tx2)};
    const float th[3] = {sh * ty1, sh * (ty2 - ty1), sh * (1.0f - ty2)};
    const float u[3] = {x, x + tw[0], x + tw[0] + tw[1]};
    // Texture rows count from the top of the rect: v grows downward.
    float t[3];
    // Row 0 is the bottom one. With y = 10 and heights of 20, 30 and 40 from the bottom up, the
    // rows start at 80, 50 and 10.
    t[2] = y;
    t[1] = t[2] + th[2];
    t[0] = t[1] + th[1];

    // The split on screen, from the unrotated size.
    float colW[3] = {w * cx1, w * (cx2 - cx1) * _stretchFactor.x, w * (1.0f - cx2)};
    float rowH[3] = {h * cy1, h * (cy2 - cy1) * _stretchFactor.y, h * (1.0f - cy2)};
    // When the fixed sides do not fit, they share the space: two sides of 30 in a width of 40
    // become 20 each. The centre's stretch is already 0 by then.
    if (_contentSize.width < colW[0] + colW[2])
        colW[0] = colW[2] = _contentSize.width / 2.0f;
    if (_contentSize.height < rowH[0] + rowH[2])
        rowH[0] = rowH[2] = _contentSize.height / 2.0f;
    // Flipping reverses the order of the columns but not their widths: widths 10, 50 and 20 start
    // at 0, 10 and 60, or at 70, 20 and 0 when flipped.
    const float colX[3] = {_flippedX ? colW[2] + colW[1] : 0.0f, _flippedX ? colW[2] : colW[0],
                           _flippedX ? 0.0f : colW[0] + colW[1]};
    const float rowY[3] = {_flippedY ? rowH[2] + rowH[1] : 0.0f, _flippedY ? rowH[2] : rowH[0],
                           _flippedY ? 0.0f : rowH[0] + rowH[1]};

    // A copy, so the corner colours come along and _quad itself keeps its values.
    V3F_C4B_T2F_Quad scratch = _quad;
    // Only the corner cells reach the grid: together they cover all sixteen vertices.
    for (int k : {0, 2, 6, 8}) {
        const int row = k / 3;
        const int col = k % 3;
        Rect textureRect(u[col], t[row], tw[col], th[row]);
        if (_rectRotated) {
            const int i = k / 3;
            const int j = 2 - (k % 3);
            // Width and height are passed swapped, because setTextureCoordsOfQuad expects the
            // unrotated size and turns it itself. The column picks the texture row from the top,
            // the row picks the texture column.
            textureRect = Rect(u[i], t[j], th[j], tw[i]);
        }
        setTextureCoordsOfQuad(textureRect, &scratch);
        setVertexCoords(Rect(colX[col], rowY[row], colW[col], rowH[row]), &scratch);
        // A flipped cell sits on the opposite side of the screen, so its vertices go to the
        // mirrored cell: 0 and 2 change places across, 0 and 6 vertically. The shared index list
        // then stays right.
        int d = k;
        if (_flippedX)
            d = d % 3 == 0 ? d + 2 : d - 2;
        if (_flippedY)
            d = d <= 2 ? d + 6 : d - 6;
        // Cell 8 gives 32 / 3 = 10, so its corners fill vertices 10, 11, 14 and 15.
        const int b = (4 * d) / 3;
        _trianglesVertex[b] = scratch.bl;
        _trianglesVertex[b + 1] = scratch.br;
        _trianglesVertex[b + 4] = scratch.tl;
        _trianglesVertex[b + 5] = scratch.tr;
    }
    _polygon.setTriangles({_trianglesVertex, _trianglesIndex, kSliceVertices, kSliceIndices});
}

// The flip flag has to be set already, because the rebuild reads it. A polygon mesh is mirrored in
// place on each call, so calling twice undoes the flip.
void Sprite::flipX()
{
    flipAxis(0, _contentSize.width);
}

void Sprite::flipY()
{
    flipAxis(1, _contentSize.height);
}

void Sprite::flipAxis(int axis, float extent)
{
    SceneChanges::note();
    if (_renderMode == RenderMode::BatchQuad) {
        // The texture coordinates are swapped later, when updateTransform writes the quad.
        setDirty(true);
    } else if (_renderMode == RenderMode::Polygon) {
        V3F_C4B_T2F* verts = _polygon.triangles.verts;
        for (int i = 0; verts != nullptr && i < _polygon.triangles.vertCount; ++i) {
            float& value = axis == 0 ? verts[i].vertices.x : verts[i].vertices.y;
            // In a width of 100, a vertex at 30 moves to 70. Only positions change, so every
            // vertex keeps its own texture coordinates and the picture mirrors with the mesh.
            value = extent - value;
        }
    } else {
        updatePolygon();
    }
}

}  // namespace engine
