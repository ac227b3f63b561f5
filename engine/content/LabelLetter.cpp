/*
 * A sprite for one letter that draws nothing itself and instead edits its quad in a shared texture
 * atlas. Moves reach the atlas when updateTransform finds the sprite dirty; colour and visibility
 * go through onColorChanged. Both leave the atlas untouched when _atlasIndex is negative or past
 * its last quad.
 */
#include "engine/content/LabelLetter.h"

#include <new>

#include "engine/content/TextureAtlas.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {

LabelLetter* LabelLetter::create()
{
    auto* letter = new (std::nothrow) LabelLetter();
    return autoreleaseIfInitialised(letter, letter != nullptr && letter->Sprite::init());
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter == nullptr)
        return nullptr;
    const bool ok = letter->initWithTextureRectRotated(texture, rect, rotated);
    // The base sprite's own flag stays off; the letter's visibility lives in _letterVisible.
    if (ok)
        letter->Sprite::setVisible(false);
    return autoreleaseIfInitialised(letter, ok);
}

void LabelLetter::setVisible(bool visible)
{
    if (visible != _letterVisible)
        SceneChanges::note();
    _letterVisible = visible;
    // Hiding works through alpha 0, so the quad keeps its place and other letters' indices stay
    // valid.
    onColorChanged();
}

void LabelLetter::draw(Renderer*, const Mat4&, uint32_t)
{
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        // The quad is computed in the parent's space, which the label's batches share.
        _transformToBatch = getTransformToParent();
        writeBatchQuad(_transformToBatch);
        if (_textureAtlas != nullptr && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::onColorChanged()
{
    if (_textureAtlas == nullptr)
        return;
    const uint8_t alpha = _letterVisible ? _effectiveOpacity : 0;
    Color4B color(_effectiveColor.r, _effectiveColor.g, _effectiveColor.b, alpha);
    // Premultiplied colours must fade with alpha: red 200 at alpha 128 becomes 100.
    if (isOpacityModifyRGB()) {
        color.r = static_cast<uint8_t>(color.r * alpha / 255);
        color.g = static_cast<uint8_t>(color.g * alpha / 255);
        color.b = static_cast<uint8_t>(color.b * alpha / 255);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    // Only the colours: the atlas quad may hold a newer position than this sprite has
    // computed since it last moved.
    if (_atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads()) {
        V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[_atlasIndex];
        quad.bl.colors = color;
        quad.br.colors = color;
        quad.tl.colors = color;
        quad.tr.colors = color;
    }
}

} // namespace engine
