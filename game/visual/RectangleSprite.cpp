#include "game/visual/RectangleSprite.h"

#include <algorithm>
#include <new>

#include "engine/content/PolygonInfo.h"
#include "engine/content/Texture2D.h"
#include "engine/renderer/TrianglesCommand.h"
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
    setTextureRect(engine::Rect(0.0f, 0.0f, size.width / scale, size.height / scale));
    setScale(scale);
    for (int i = 0; i < 4; ++i) {
        const engine::V3F_C4B_T2F* vertex = quadVertices(_quad, i);
        _quadX[i] = vertex->vertices.x;
        _quadY[i] = vertex->vertices.y;
    }
    return true;
}

void RectangleSprite::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    if (_hole.size.width <= 0.0f || _hole.size.height <= 0.0f) {
        engine::Sprite::draw(renderer, transform, flags);
        return;
    }
    writeBands();
    engine::TrianglesCommand::Triangles bands;
    bands.verts = _bandVertices;
    bands.indices = _bandIndices;
    bands.vertCount = 16;
    bands.indexCount = 24;
    submitTriangles(renderer, transform, flags, bands);
}

// Below, above, left of and right of the hole. The bands' inner edges are the hole's own
// coordinates, so they meet whatever draws the hole without a seam or an overlap; texture
// coordinates follow the quad's, so a pattern lies where it would have.
void RectangleSprite::writeBands()
{
    const engine::V3F_C4B_T2F& low = _quad.bl;
    const engine::V3F_C4B_T2F& high = _quad.tr;
    const float x0 = low.vertices.x;
    const float x1 = high.vertices.x;
    const float y0 = low.vertices.y;
    const float y1 = high.vertices.y;
    const float hx0 = std::clamp(_hole.getMinX(), x0, x1);
    const float hx1 = std::clamp(_hole.getMaxX(), hx0, x1);
    const float hy0 = std::clamp(_hole.getMinY(), y0, y1);
    const float hy1 = std::clamp(_hole.getMaxY(), hy0, y1);
    const float bands[4][4] = {{x0, y0, x1, hy0}, {x0, hy1, x1, y1}, {x0, hy0, hx0, hy1}, {hx1, hy0, x1, hy1}};
    auto vertexAt = [&](float x, float y) {
        engine::V3F_C4B_T2F vertex = low;
        vertex.vertices.x = x;
        vertex.vertices.y = y;
        const float u = x1 > x0 ? (x - x0) / (x1 - x0) : 0.0f;
        const float v = y1 > y0 ? (y - y0) / (y1 - y0) : 0.0f;
        vertex.texCoords.u = low.texCoords.u + u * (high.texCoords.u - low.texCoords.u);
        vertex.texCoords.v = low.texCoords.v + v * (high.texCoords.v - low.texCoords.v);
        return vertex;
    };
    for (int band = 0; band < 4; ++band) {
        const float* b = bands[band];
        engine::V3F_C4B_T2F* corner = &_bandVertices[4 * band];
        corner[0] = vertexAt(b[0], b[3]);
        corner[1] = vertexAt(b[0], b[1]);
        corner[2] = vertexAt(b[2], b[3]);
        corner[3] = vertexAt(b[2], b[1]);
        const unsigned short* quadOrder = engine::PolygonInfo::quadIndices();
        for (int k = 0; k < 6; ++k)
            _bandIndices[6 * band + k] = static_cast<unsigned short>(4 * band + quadOrder[k]);
    }
}

void RectangleSprite::offsetQuad(float dx, float dy)
{
    for (int i = 0; i < 4; ++i) {
        engine::V3F_C4B_T2F* vertex = quadVertices(_quad, i);
        vertex->vertices.x = _quadX[i] + dx;
        vertex->vertices.y = _quadY[i] + dy;
    }
}
