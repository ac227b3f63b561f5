#pragma once

#include <array>

#include "engine/base/Size.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}
class RectangleSprite;

// A flat rounded rectangle centred on the node's position: four "RoundedCorner.png" corners
// over two crossed RectangleSprite bodies, tinted as a whole. Callers allocate it with new.
class RoundedRectangleSprite : public engine::Node {
public:
    // The corner factor scales the corners against the window's width (1 for panels and
    // cards; a button's rim 1.5, its face 0.3).
    RoundedRectangleSprite(const engine::Size& size, float cornerFactor);
    ~RoundedRectangleSprite() override;

    // The scale at which corner art of `art` size is drawn on a panel of `size`: the art
    // fills half the shorter side, capped by the window width / 640 x 0.5 x the factor.
    static float cornerScale(const engine::Size& size, const engine::Size& art, float cornerFactor);

    // Tints the corners and bodies, not the node itself.
    void setColor(const engine::Color3B& color) override;
    const engine::Size& getContentSize() const override { return _size; }
    // A gauge rising from the bottom to `level` of the height; the rounded top shows only
    // once the fill reaches the top corners.
    void setFillLevel(float level);

    RectangleSprite* getHorizontalBody() const { return _horizontalBody; }
    RectangleSprite* getVerticalBody() const { return _verticalBody; }
    // Lower left, lower right, upper right, upper left.
    engine::Sprite* getCorner(int index) const { return _corners[static_cast<std::size_t>(index)]; }

private:
    float cornerSize() const;

    RectangleSprite* _horizontalBody = nullptr;
    RectangleSprite* _verticalBody = nullptr;
    std::array<engine::Sprite*, 4> _corners{};
    engine::Size _size;
};
