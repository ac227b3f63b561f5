#pragma once

#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/visual/TileEffectNode.h"
#include "game/visual/Timer.h"

namespace engine {
class Sprite;
class SpriteFrame;
}

// A curve drawn frame by frame at 60 frames a second from the curve sheets, which the board
// scenes hold: shape 2 reaches two cells, 3 three, anything else one. Soft draws the faint
// black shadow curve instead of the tinted one. The last frame stays shown once it is finished.
class FourCurveEffectNode : public TileEffectNode {
public:
    FourCurveEffectNode(engine::Color3B tint, int shape, bool quarterTurn, bool reverse, bool mirror, bool soft);
    ~FourCurveEffectNode() override;

    // Every shape's sheet without ".plist", tinted ones first: what a board holds for its sweeps.
    static std::vector<std::string> allSheets();

    bool isFinished() const override;
    const engine::Size& getContentSize() const override;
    void setOpacity(uint8_t opacity) override;
    void update(float dt) override;

private:
    engine::Sprite* _sprite = nullptr;
    // Not retained: the sprite-frame cache keeps the sheets while the board holding them lives,
    // and the board outlives its effects.
    std::vector<engine::SpriteFrame*> _frames;
    Timer _play;
};
