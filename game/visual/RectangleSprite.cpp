/*
 * Makes a sprite of a given size by repeating a texture over it, and can shift the drawn quad
 * without moving the node. Initialisation saves the four vertex positions and offsetQuad works
 * from those saved values. Both reach the vertices through quadVertices, so an index means the
 * same corner in each.
 */
#include "game/visual/RectangleSprite.h"

#include <new>

#include "engine/content/Texture2D.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Types.h"

namespace {

engine::V3F_C4B_T2F* quadVertices(engine::V3F_C4B_T2F_Quad& quad, int index)
{
    engine::V3F_C4B_T2F* vertices[] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    return vertices[index];
}

}  // namespace

RectangleSprite* RectangleSprite::create(const engine::Size& size)
{
    return createWithFile("textures/1x1.png", size, 1.0f);
}

RectangleSprite* RectangleSprite::createWithFile(const char* file, const engine::Size& size, float scale)
{
    auto* sprite = new (std::nothrow) RectangleSprite();
    if (sprite == nullptr)
        return nullptr;
    return engine::autoreleaseIfInitialised(sprite, sprite->initWithFile(file, size, scale));
}

RectangleSprite::~RectangleSprite() = default;

bool RectangleSprite::initWithFile(const char* file, const engine::Size& size, float scale)
{
    if (!engine::Sprite::initWithFile(file != nullptr ? file : ""))
        return false;
    // Coordinates past the texture tile it, so the one pixel fills any size.
    engine::backend::SamplerDescriptor sampler;
    sampler.magFilter = engine::backend::SamplerFilter::LINEAR;
    sampler.minFilter = engine::backend::SamplerFilter::LINEAR;
    sampler.sAddressMode = engine::backend::SamplerAddressMode::REPEAT;
    sampler.tAddressMode = engine::backend::SamplerAddressMode::REPEAT;
    getTexture()->setTexParameters(sampler);
    // Divided by the scale that is applied next: a width of 100 at scale 0.5 takes 200 of texture
    // and still shows 100. The scale must not be zero.
    setTextureRect(engine::Rect(0.0f, 0.0f, size.width / scale, size.height / scale));
    setScale(scale);
    // Saved once the rectangle is set; one set later would not change these positions.
    for (int i = 0; i < 4; ++i) {
        const engine::V3F_C4B_T2F* vertex = quadVertices(_quad, i);
        _quadX[i] = vertex->vertices.x;
        _quadY[i] = vertex->vertices.y;
    }
    return true;
}

void RectangleSprite::offsetQuad(float dx, float dy)
{
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        engine::V3F_C4B_T2F* vertex = quadVertices(_quad, i);
        // Compared before writing, so repeating an offset notes no change. Offsets do not add up:
        // 5 given twice leaves the quad moved by 5.
        moved = moved || vertex->vertices.x != _quadX[i] + dx || vertex->vertices.y != _quadY[i] + dy;
        vertex->vertices.x = _quadX[i] + dx;
        vertex->vertices.y = _quadY[i] + dy;
    }
    // A hidden sprite is drawn again when it is shown, which is a change of its own.
    if (moved && isVisible())
        engine::SceneChanges::note();
}
