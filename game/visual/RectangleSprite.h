#pragma once

#include "engine/content/Sprite.h"

// A solid rectangle of any size: the one white pixel "textures/1x1.png" stretched and tinted
// with the node colour. With another texture it tiles that texture over the rectangle.
class RectangleSprite : public engine::Sprite {
public:
    // Autoreleased. A texture that cannot be loaded leaves the rectangle its size, drawn as
    // nothing.
    static RectangleSprite* create(const engine::Size& size);
    static RectangleSprite* createWithFile(const char* file, const engine::Size& size, float scale);

    ~RectangleSprite() override;

    using engine::Sprite::initWithFile;
    // The node shows size in points with the texture repeated at `scale`.
    bool initWithFile(const char* file, const engine::Size& size, float scale);
    // Moves what is drawn inside the node, not the node: every call starts again from the
    // quad as initialisation left it.
    void offsetQuad(float dx, float dy);
    // Leaves `hole` (in the quad's coordinates, cut to the quad) undrawn and draws the rest as
    // four bands around it, so that a rectangle kept off something by a stencil clip can do
    // without the clip and shade none of the pixels it would have lost. An empty hole draws
    // the whole quad again.
    void setHole(const engine::Rect& hole) { _hole = hole; }
    const engine::Rect& getHole() const { return _hole; }

    using engine::Sprite::draw;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    RectangleSprite() = default;

private:
    void writeBands();

    // The quad's vertices in its own order (x of the four, then y of the four).
    float _quadX[4]{};
    float _quadY[4]{};
    engine::Rect _hole;
    engine::V3F_C4B_T2F _bandVertices[16]{};
    unsigned short _bandIndices[24]{};
};
