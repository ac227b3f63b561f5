/*
 * One step timer walks through five steps while three label pops run on timers of their own. Steps
 * 1 and 3 grow a rule; the even steps are waits, and the end of each shows a label and starts its
 * pop. Pops are stepped before the sequence, so one started by the sequence first moves in the
 * next frame.
 */
#include "game/visual/LossReveal.h"

#include "engine/content/Label.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr float kPopSeconds = 0.2f;
// A wait before each label; the two between them are the rules' growth.
constexpr std::array<float, 5> kStepSeconds = {0.25f, 0.2f, 0.25f, 0.2f, 0.25f};

} // namespace

void LossReveal::start(
    const std::array<Shown, kLabelCount>& labels, RectangleSprite* firstRule, RectangleSprite* secondRule)
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        _lines[i].shown = labels[i];
    _rules = {firstRule, secondRule};
    _step = 0;
    _stepTimer.restart(kStepSeconds[0]);
}

void LossReveal::pop(int index, const Shown& shown, float seconds)
{
    // An index outside 0 to 2 throws here. Only the scale is animated from this call; the label's
    // visibility is left as it is.
    Line& line = _lines.at(static_cast<std::size_t>(index));
    line.shown = shown;
    line.pop.restart(seconds);
}

void LossReveal::stop()
{
    // An idle timer counts as over, so update and stepPops both pass it by.
    _stepTimer.setIdle(_stepTimer.duration);
    for (Line& line : _lines)
        line.pop.setIdle(line.pop.duration);
}

void LossReveal::update(float dt)
{
    stepPops(dt);
    if (_stepTimer.isDone())
        return;
    _stepTimer.update(dt);
    RectangleSprite* growing = _step == 1 ? _rules[0] : _step == 3 ? _rules[1] : nullptr;
    if (growing != nullptr)
        growing->setScaleX(easeInQuadUnit(_stepTimer.getProgress()));
    if (_stepTimer.isDone())
        endStep();
}

void LossReveal::stepPops(float dt)
{
    for (Line& line : _lines) {
        if (line.pop.isDone())
            continue;
        line.pop.update(dt);
        if (line.shown.label != nullptr)
            line.shown.label->setScale(easeOutElasticUnit(line.pop.getProgress()) * line.shown.scale);
    }
}

// Steps 0, 2 and 4 end with a label; the last one ends the sequence.
void LossReveal::endStep()
{
    if (_step % 2 == 0) {
        // Steps 0, 2 and 4 map to labels 0, 1 and 2.
        Line& line = _lines[static_cast<std::size_t>(_step / 2)];
        if (line.shown.label != nullptr)
            line.shown.label->setVisible(true);
        line.pop.restart(kPopSeconds);
    }
    ++_step;
    // After step 4 the timer is not restarted and stays done, which keeps update from going
    // further. The waits and rules before the last label add up to 1.15 s.
    if (_step < static_cast<int>(kStepSeconds.size()))
        _stepTimer.restart(kStepSeconds[static_cast<std::size_t>(_step)]);
}
