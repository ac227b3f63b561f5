// A two-picture check mark: the off picture always shown, the on picture over it when checked.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class SpriteCheckbox : public engine::Node {
public:
    ~SpriteCheckbox() override;

    using engine::Node::init;
    // The off picture comes out size ÷ 0.89375 wide: its art leaves a margin round the mark.
    bool init(const std::string& offFile, const std::string& onFile, engine::Color3B colour, float size);
    void setChecked(bool checked);
    bool isChecked() const;
    // Keeps both pictures over the node's box whatever the anchor.
    void setAnchorPoint(const engine::Vec2& anchor) override;

    engine::Sprite* offSprite = nullptr;
    engine::Sprite* onSprite = nullptr;
};
