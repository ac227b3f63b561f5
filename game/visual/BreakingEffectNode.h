#pragma once

#include "engine/base/Color3B.h"
#include "game/visual/TileEffectNode.h"

namespace engine {
class Speed;
class Sprite;
}

// A tile cracking apart, played once from "tile-break.plist" at 1.25 times 60 frames a second.
// It runs on its own engine action, so it has no update; it is finished when the action is.
class BreakingEffectNode : public TileEffectNode {
public:
    explicit BreakingEffectNode(engine::Color3B tint);
    ~BreakingEffectNode() override;

    bool isFinished() const override;
    const engine::Size& getContentSize() const override;

private:
    engine::Sprite* _sprite = nullptr;
    engine::Speed* _action = nullptr;
};
