/*
 * Turns a texture and a cell size into a texture atlas the node owns, and submits that atlas's
 * quads to the renderer as one command. The constructor prepares the shader state, initWithTexture
 * makes the atlas and derives the blend mode and grid counts from the texture, and draw binds the
 * texture and projection before queuing the command. Changing the texture chooses the blend mode
 * and the opacity flag again, which in turn decides what quadColor returns.
 */
#include "engine/content/AtlasNode.h"

#include <algorithm>
#include <new>

#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

AtlasNode* AtlasNode::create(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender)
{
    auto* node = new (std::nothrow) AtlasNode();
    if (node == nullptr)
        return nullptr;
    // Init may have failed before an atlas existed; the destructor copes with null members, so
    // deleting the node is enough.
    if (!node->initWithTexture(texture, itemWidth, itemHeight, itemsToRender)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// If the program or its state cannot be had, _programState stays null. Creation still succeeds,
// and draw then does nothing.
AtlasNode::AtlasNode()
{
    backend::Program* program =
        backend::Program::getBuiltinProgram(backend::ProgramType::POSITION_TEXTURE_COLOR);
    if (program == nullptr)
        return;
    _programState = new (std::nothrow) backend::ProgramState(program);
    if (_programState == nullptr)
        return;
    _quadCommand.getPipelineDescriptor().programState = _programState;
    _mvpMatrixLocation = _programState->getBuiltinUniformLocation(backend::Uniform::MVP_MATRIX);
    _textureLocation = _programState->getBuiltinUniformLocation(backend::Uniform::TEXTURE);
    V3F_C4B_T2F::describeLayout(*_programState);
}

AtlasNode::~AtlasNode()
{
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    if (_programState != nullptr)
        _programState->release();
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                int itemsToRender)
{
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    // The new atlas is allocated before the old one is released, so a failed allocation leaves a
    // node that was already initialized with its atlas.
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas == nullptr)
        return false;
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    _textureAtlas = atlas;
    _textureAtlas->initWithTexture(texture, itemsToRender);

    // These steps need the atlas in place, because getTexture() reads the texture through it.
    updateBlendFunc();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    return true;
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

// Replaces any blend function set earlier, so a custom one has to be set after the texture.
void AtlasNode::setTexture(Texture2D* texture)
{
    SceneChanges::note();
    if (_textureAtlas == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void AtlasNode::updateBlendFunc()
{
    SceneChanges::note();
    const bool premultiplied = hasPremultipliedTexture();
    _blendFunc = BlendFunc::alphaBlend(premultiplied);
    setOpacityModifyRGB(premultiplied);
}

void AtlasNode::calculateMaxItems()
{
    SceneChanges::note();
    Texture2D* texture = getTexture();
    // Zero counts stand for no usable grid, and leaving here also avoids a division by zero below.
    if (texture == nullptr || _itemWidth <= 0 || _itemHeight <= 0) {
        _itemsPerRow = 0;
        _itemsPerColumn = 0;
        return;
    }
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels()
                                                : texture->getContentSize();
    // The cast drops partial cells: a texture 100 wide with items 32 wide gives 3 per row.
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
}

// --- colour ---

void AtlasNode::setOpacityModifyRGB(bool modify)
{
    SceneChanges::note();
    _isOpacityModifyRGB = modify;
    // quadColor() depends on the flag just changed, so the colour hook has to run after the
    // assignment.
    onColorChanged();
}

Color4B AtlasNode::quadColor() const
{
    Color4B color(_effectiveColor.r, _effectiveColor.g, _effectiveColor.b, _effectiveOpacity);
    if (_isOpacityModifyRGB) {
        // The product is formed before the division to keep precision: red 200 at opacity 128
        // gives 25600 / 255, stored as 100. Alpha keeps the opacity itself.
        color.r = static_cast<uint8_t>(color.r * _effectiveOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _effectiveOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _effectiveOpacity / 255);
    }
    return color;
}

// --- drawing ---

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr || _textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0 ||
        _programState == nullptr)
        return;
    Texture2D* texture = getTexture();
    if (texture == nullptr || texture->getBackendTexture() == nullptr)
        return;
    _programState->setTexture(_textureLocation, 0, texture->getBackendTexture());
    const Mat4& projection =
        Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    // Only the projection goes into this uniform; the node's transform is handed to the quad
    // command below.
    _programState->setUniform(_mvpMatrixLocation, projection.m, sizeof(projection.m));
    // _quadsToDraw may exceed what the atlas holds or be negative, so it is capped at the atlas
    // total and a count of zero or less draws nothing.
    const int64_t count = std::min(_quadsToDraw, _textureAtlas->getTotalQuads());
    if (count <= 0)
        return;
    _quadCommand.init(_globalZOrder, texture->getBackendTexture(), _blendFunc,
                      _textureAtlas->getQuads(), static_cast<int>(count), transform, flags);
    // The renderer gets a pointer to the member command, not a copy, so the next draw of this node
    // rewrites the same command.
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
