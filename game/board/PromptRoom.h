// The band a prompt's words stand in, between a floor and a ceiling, and the boxes in it the
// words keep clear of (the HUD's read-outs, the goal bar). Only the boxes that share the words'
// columns are in their way; what lies between those is where the words may go.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/Rect.h"

class PromptRoom {
public:
    PromptRoom(float floor, float ceiling) : _floor(floor), _ceiling(ceiling) {}

    // The box is kept clear by the margin all round.
    void keepClearOf(const engine::Rect& box, float margin);

    // Whether the words touch anything they keep clear of.
    bool isInTheWay(const engine::Rect& words) const;
    // How far the words must move up (down when negative) to stand clear, in the gap that lets
    // them move least; none when no gap in their columns is as tall as they are.
    std::optional<float> riseToClear(const engine::Rect& words) const;
    // The tallest gap in the words' columns, and how far the words must move to stand centred
    // in it: where words taller than every gap go, shrunk to its height.
    struct Gap {
        float height = 0.0f;
        float rise = 0.0f;
    };
    Gap tallestGap(const engine::Rect& words) const;

private:
    struct Span {
        float low;
        float high;
    };
    // The free spans between floor and ceiling in the columns the words cover, bottom first.
    std::vector<Span> gapsBeside(const engine::Rect& words) const;

    float _floor;
    float _ceiling;
    std::vector<engine::Rect> _keepOuts;
};
