#pragma once

#include "engine/content/Sprite.h"

namespace engine {

// A sprite standing for one character of a label. It never draws itself: it writes its quad
// into the atlas page the label drew the character from, so moving, scaling, recolouring or
// hiding it changes that character in place.
class LabelLetter : public Sprite {
public:
    // Autoreleased; null when the sprite cannot be initialised.
    static LabelLetter* create();
    // Autoreleased and hidden as a node, so only its atlas quad shows.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // Hides the character (alpha 0 in the atlas) while the node stays where it is.
    void setVisible(bool visible) override;
    bool isVisible() const override { return _letterVisible; }
    using Sprite::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void onColorChanged() override;

protected:
    LabelLetter() = default;

private:
    bool _letterVisible = true;
};

} // namespace engine
