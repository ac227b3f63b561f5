#pragma once

#include "game/visual/Timer.h"

#include <array>

class RectangleSprite;
namespace engine {
class Label;
} // namespace engine

// The staged reveal over a lost level's darkened board: after a wait the first label pops in
// and a rule grows through it, then the second label likewise, then the third label pops in
// and the sequence ends. A label can also be popped on its own (a win pops its message the same
// way), so the pops run every frame whether the sequence does or not. The labels and rules stay
// the scene's; this only shows, scales and grows them.
class LossReveal {
public:
    static constexpr int kLabelCount = 3;

    struct Shown {
        engine::Label* label = nullptr;
        // The scale the label settles at when its pop is over.
        float scale = 1.0f;
    };

    // From the first wait, with the labels in the order they appear and the rules through the
    // first two; any of them may be null.
    void start(const std::array<Shown, kLabelCount>& labels, RectangleSprite* firstRule, RectangleSprite* secondRule);
    // The label at that place pops in over that many seconds.
    void pop(int index, const Shown& shown, float seconds);
    // The sequence and the pops stop where they stand: the nodes they animate are going.
    void stop();
    void update(float dt);

private:
    struct Line {
        Shown shown;
        Timer pop;
    };

    void stepPops(float dt);
    void endStep();

    std::array<Line, kLabelCount> _lines;
    std::array<RectangleSprite*, 2> _rules{};
    Timer _stepTimer;
    int _step = 0;
};
