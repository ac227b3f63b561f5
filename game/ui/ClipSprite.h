#pragma once

#include <string>

#include "engine/content/Sprite.h"

// A picture shown only up to a fraction, filled from the bottom through "shaders/clip.fsh":
// one image drawn as a partly filled gauge (hearts, level circles, progress boxes).
class ClipSprite : public engine::Sprite {
public:
    // The name must be an image file (no sheet frames); null otherwise.
    static ClipSprite* create(const std::string& file);

    ~ClipSprite() override;

    bool initWithTextureRect(engine::Texture2D* texture, const engine::Rect& rect) override;
    // 0 shows nothing, 1 the whole picture; a larger fraction never hides what a smaller one
    // showed.
    void setClipPct(float pct);
    // The band of the picture's height, centred, over which the fraction is measured: art with
    // a transparent margin passes the share its opaque part takes.
    void setTexCoordRange(float range);

    float clipPct = 1.0f;
    float texCoordRange = 1.0f;

protected:
    ClipSprite() = default;
};
