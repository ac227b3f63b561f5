#pragma once

#include <array>
#include <vector>

#include "engine/base/Vec2.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

// The richer background matrix: a flash sends the outline of a growing shape across the squares
// (0 a rectangle, 1 a triangle, 3 a hexagon, all centred on the screen, anything else a circle
// from the flash point). Each square the outline passes brightens, holds for a moment and fades
// on its own clock, so the wave leaves a trail.
class LightMatrixShapes : public BackgroundVFX {
public:
    LightMatrixShapes();
    ~LightMatrixShapes() override;

    using engine::Node::init;

    bool init(const engine::Rect& exclusion) override;
    void setSplitColors(engine::Color3B below, engine::Color3B above, float splitY) override;
    void flash(int shape, engine::Color3B colour, float x, float y) override;
    void update(float dt) override;

private:
    struct Square {
        RectangleSprite* sprite = nullptr;
        Timer hold;
        Timer fade;
        int target = 255;
        bool risen = false;
        bool fresh = false;
    };

    // The distance from a point to the outline of the stored shape at wave progress c.
    float distanceToOutline(const engine::Vec2& point, float c);
    void prepareHexagon(float c);
    void light(Square& square, float distance, float span);
    void step(Square& square, float dt);

    std::vector<Square*> _squares;
    bool _settled = false;  // every square's hold and fade are over
    int _shape = 2;
    // Written once per wave frame, so the hexagon wave allocates nothing.
    std::array<float, 12> _hexagonCorners{};
    // Every square fades along the same curve: 1 to 0 over a second, quadratic out.
    FloatTween _fadeCurve;
};
