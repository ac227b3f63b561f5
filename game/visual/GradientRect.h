#pragma once

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"

// A rectangle filled with a vertical two-colour gradient, drawn once when initialised (a
// later anchor or size change does not redraw it). Made with new, init, then autorelease.
class GradientRect : public engine::DrawNode {
public:
    GradientRect() = default;
    ~GradientRect() override;

    bool init() override;
    bool init(const engine::Size& size, engine::Color4B bottom, engine::Color4B top);

    engine::Color4F bottomColor;
    engine::Color4F topColor;

private:
    void drawGradient();
};
