/*
 * Lays out a string as one row of equal-sized quads and cuts each quad's texture coordinates from
 * a grid of character cells. The factory with arguments runs the initialiser, which sets up the
 * atlas and hands the text to setString; that makes room, stores the text, then has
 * updateAtlasValues write the quads. Colour changes rewrite the quads already in the atlas without
 * touching the layout. Both paths index quads by byte position in the stored string, so string and
 * atlas must stay in step.
 */
#include "engine/content/LabelAtlas.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/core/Director.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label != nullptr)
        label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, Texture2D* charMap, int itemWidth,
                               int itemHeight, int startCharMap)
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label == nullptr)
        return nullptr;
    if (!label->initWithString(text, charMap, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth,
                                int itemHeight, int startCharMap)
{
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size())))
        return false;
    // Must be set before setString, which works out the cells from it.
    _mapStartChar = static_cast<unsigned char>(startCharMap);
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text)
{
    const auto length = static_cast<int64_t>(text.size());
    if (_textureAtlas != nullptr && length > _textureAtlas->getTotalQuads())
        _textureAtlas->resizeCapacity(length);
    // Stored before the quads are rebuilt, because updateAtlasValues reads the member and not the
    // argument.
    _string = text;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues()
{
    SceneChanges::note();
    if (_itemsPerRow == 0 || _textureAtlas == nullptr || _textureAtlas->getTexture() == nullptr)
        return;
    const auto length = static_cast<int64_t>(_string.size());
    // A failed resize leaves the atlas without room for the text.
    if (_textureAtlas->getCapacity() < length)
        return;
    Texture2D* texture = _textureAtlas->getTexture();
    // Item sizes are scaled to pixels because the texture is measured in pixels; the quad
    // positions below stay unscaled.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    const Color4B color = quadColor();
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const auto height = static_cast<float>(_itemHeight);

    for (int64_t i = 0; i < length; ++i) {
        // The subtraction wraps within a byte, so a character below the first one lands on a high
        // cell: 32 with a start of 48 gives 240. With 16 items per row, byte 65 and the same start
        // give cell 17, so row is 1 (the step across) and column is 1 (the step down).
        const auto cell = static_cast<unsigned char>(
            static_cast<unsigned char>(_string[static_cast<std::size_t>(i)]) - _mapStartChar);
        const int row = cell % _itemsPerRow;
        const int column = cell / _itemsPerRow;
        const float left = itemWidthInPixels * static_cast<float>(row) / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = itemHeightInPixels * static_cast<float>(column) / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const auto x0 = static_cast<float>(i * _itemWidth);
        const auto x1 = static_cast<float>((i + 1) * _itemWidth);

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl = {Vec3(x0, height, 0), color, Tex2F(left, top)};
        quad.bl = {Vec3(x0, 0, 0), color, Tex2F(left, bottom)};
        quad.tr = {Vec3(x1, height, 0), color, Tex2F(right, top)};
        quad.br = {Vec3(x1, 0, 0), color, Tex2F(right, bottom)};
    }
    // The total only grows here; a shorter text is recorded by setString in _quadsToDraw.
    if (length > 0 && length > _textureAtlas->getTotalQuads())
        _textureAtlas->increaseTotalQuadsWith(length - _textureAtlas->getTotalQuads());
}

void LabelAtlas::onColorChanged()
{
    if (_textureAtlas == nullptr)
        return;
    // Capped by the capacity, since the string can be longer than the atlas after a failed resize.
    const auto length = std::min(static_cast<int64_t>(_string.size()), _textureAtlas->getCapacity());
    const Color4B color = quadColor();
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = color;
        quad.bl.colors = color;
        quad.tr.colors = color;
        quad.br.colors = color;
        _textureAtlas->updateQuad(quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    char text[64];
    // Only the tag goes through the fixed buffer; the text has no length limit and is appended as
    // a string.
    std::snprintf(text, sizeof text, "<LabelAtlas | Tag = %d, Label = '", _tag);
    return text + _string + "'>";
}

}  // namespace engine
