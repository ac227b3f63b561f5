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

protected:
    RectangleSprite() = default;

private:
    // The quad's vertices in its own order (x of the four, then y of the four).
    float _quadX[4]{};
    float _quadY[4]{};
};
