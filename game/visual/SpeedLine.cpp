/*
 * Loops a bar through four timers: delay, grow, shrink and pause, with the delay used only once.
 * Each stage resets the timer of the next, and the pause leads back to growing. The bar's anchor
 * moves from its top edge to its bottom edge between growing and shrinking.
 */
#include "game/visual/SpeedLine.h"

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

// Keeps a zero delay or pause a real interval, so each stage still takes its own update.
constexpr float kLeast = 1.1920929e-7f;

}  // namespace

SpeedLine::SpeedLine(bool flipped, engine::Color3B color, float lengthUnitIn, float length, float delay,
                     float cycleDuration, float pause)
    : lengthUnit(lengthUnitIn)
{
    engine::Node::init();
    bar = RectangleSprite::create({4.0f * lengthUnit, 0.85f * length});
    if (bar != nullptr) {
        bar->setColor(color);
        hangFromTop();
        bar->setScaleY(0.0f);
        addChild(bar);
    }
    delayTimer.restart(delay + kLeast);
    growTimer.setIdle(cycleDuration * 0.5f);
    shrinkTimer.setIdle(cycleDuration * 0.5f);
    pauseTimer.setIdle(pause + kLeast);
    if (flipped)
        setRotation(180.0f);
}

SpeedLine::~SpeedLine() = default;

void SpeedLine::hangFromTop()
{
    bar->setAnchorPoint({0.5f, 1.0f});
    bar->setPosition(0.0f, 2.0f * lengthUnit);
}

// The stages are separate tests, so a timer reset by one stage is stepped with the same dt in the
// same call; only the restart after the pause waits for the next update.
void SpeedLine::update(float dt)
{
    if (bar == nullptr)
        return;
    if (!delayTimer.isDone()) {
        delayTimer.update(dt);
        if (delayTimer.isDone())
            growTimer.reset();
    }
    if (!growTimer.isDone()) {
        growTimer.update(dt);
        bar->setScaleY(easeInQuadUnit(growTimer.getProgress()));
        if (growTimer.isDone()) {
            // Pinned at its bottom edge where it is, so that its top edge can run down to it.
            bar->setAnchorPoint({0.5f, 0.0f});
            // The anchor changes at full scale, so the bar does not jump: with a unit of 10 and a
            // length of 100, the top is at 20 and the bottom at 20 - 85 = -65.
            bar->setPosition(0.0f, 2.0f * lengthUnit - bar->getContentSize().height);
            shrinkTimer.reset();
        }
    }
    if (!shrinkTimer.isDone()) {
        shrinkTimer.update(dt);
        bar->setScaleY(easeOutQuadUnit(1.0f - shrinkTimer.getProgress()));
        if (shrinkTimer.isDone())
            pauseTimer.reset();
    }
    if (!pauseTimer.isDone()) {
        pauseTimer.update(dt);
        if (pauseTimer.isDone()) {
            hangFromTop();
            growTimer.reset();
        }
    }
}
