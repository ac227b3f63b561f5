#pragma once

#include <array>

#include "engine/base/Size.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}
class RectangleSprite;

// A rounded panel with a soft shadow around it, centred on the node's position: corners
// ("RoundedCornerShadow.png") and edge strips ("BottomShadow.png") reach `inset` beyond the
// panel's edge, and a RectangleSprite body fills the inside. Callers allocate it with new.
class RoundedRectangleShadowSprite : public engine::Node {
public:
    RoundedRectangleShadowSprite(const engine::Size& size, float cornerFactor);
    ~RoundedRectangleShadowSprite() override;

    // Tints every piece (the shadow too) and the node itself.
    void setColor(const engine::Color3B& color) override;
    // The panel plus its edge allowance once setHeight has run.
    const engine::Size& getContentSize() const override { return _size; }
    // Resizes the panel to `height`, keeping its top edge where it was.
    void setHeight(float height);

    RectangleSprite* getBody() const { return _body; }
    // Lower left, lower right, upper right, upper left.
    engine::Sprite* getCorner(int index) const { return _corners[static_cast<std::size_t>(index)]; }
    // Bottom, top, right, left.
    engine::Sprite* getStrip(int index) const { return _strips[static_cast<std::size_t>(index)]; }
    float getEdgeAllowance() const { return _edgeAllowance; }
    float getCornerSize() const { return _cornerSize; }
    float getInset() const { return _inset; }

private:
    enum Corner { LowerLeft, LowerRight, UpperRight, UpperLeft };
    enum Strip { Bottom, Top, Right, Left };

    bool createPieces();
    void addPieces();
    void forgetPieces();
    void place(float height, float shift);

    RectangleSprite* _body = nullptr;
    std::array<engine::Sprite*, 4> _corners{};
    std::array<engine::Sprite*, 4> _strips{};
    engine::Size _initialSize;
    engine::Size _size;
    float _edgeAllowance = 0.0f;
    float _cornerSize = 0.0f;
    float _inset = 0.0f;
    float _stripHeight = 1.0f;
};
