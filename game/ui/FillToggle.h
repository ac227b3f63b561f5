// One level circle: a faint shape, the same shape drawn over it up to a fill fraction, and a
// done picture under both that the owner switches on when the level is complete.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}
class ClipSprite;

class FillToggle : public engine::Node {
public:
    static constexpr std::uint8_t kOutlineOpacity = 63;

    // A shape that cannot be loaded leaves the toggle empty (and says so): its height is the scale.
    FillToggle(const engine::Size& size, const std::string& shapeFile, const std::string& iconFile,
               float texCoordRange);
    ~FillToggle() override;

    void setFill(float fraction);
    void setShapeColor(const engine::Color3B& color);
    void setIconColor(const engine::Color3B& color);
    void setIconVisible(bool visible);
    // The done picture, the outline and the fill; the node's own opacity stays.
    void setOpacity(std::uint8_t opacity) override;
    void setOutlineOpacity(std::uint8_t opacity);
    void setFillOpacity(std::uint8_t opacity);

    engine::Sprite* outline = nullptr;
    ClipSprite* fill = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Size size;
    float fillAmount = 1.0f;
};
