#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/popups/ModeInfoPopUp.h"

enum class Rank : std::int32_t;

// The explanation shown before the first casual run: what casual is, three rank badges (the
// ranks a casual run may start at) and a continue button.
class CasualModeInfoPopUp : public ModeInfoPopUp {
public:
    CasualModeInfoPopUp() = default;

    // False, with nothing built, only when the panel cannot be made.
    bool init(SkinType skin, std::function<void()> onContinue);
    using ModeInfoPopUp::init;

    // A badge `size` wide on its filled plate, centred on `position`, named "rankNode".
    static engine::Node* createRankBadge(Rank rank, engine::Color3B background, int backgroundOpacity,
                                         int rankOpacity, bool withFills, engine::Color3B fillA,
                                         engine::Color3B fillB, float size, engine::Vec2 position);
};
