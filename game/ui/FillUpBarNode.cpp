/*
 * Redraws the whole bar on each update from a length factor and a fill fraction, both read from
 * tweens that timers drive. The owner sets a target and then calls animateToTarget; shownFill
 * takes over the target only when the fill timer runs out. The pop-in and the hiding share one
 * scale tween, played forwards and backwards. A looping sound accompanies a growing fill and is
 * stopped at its end or by the destructor.
 */
#include "game/ui/FillUpBarNode.h"

#include <algorithm>
#include <utility>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/UISound.h"

namespace {

float clamped(float progress)
{
    return std::clamp(progress, 0.0f, 1.0f);
}

// Popping in, the bar grows a tenth past its width before it settles.
constexpr float kPopOvershoot = 1.1f;

}  // namespace

FillUpBarNode::FillUpBarNode(engine::Color3B fillColorIn, engine::Color3B targetColorIn, engine::DrawNode* drawNodeIn,
                             float widthIn, float)
    : drawNode(drawNodeIn), width(widthIn), fillColor(fillColorIn), targetColor(targetColorIn)
{
    engine::Node::init();
    unit = LayoutMetrics::getInstance()->gridUnit;
    appearTimer.setDuration(0.5f);
    // The pop-in starts with the first update, while the hide and fill timers are set finished and
    // wait for their calls.
    appearTimer.reset();
    hideTimer.setDuration(0.5f);
    hideTimer.finish();
    delayTimer.setIdle(0.5f);
    // The steps add up to 1000, and timer progress is mapped onto them: over half a second the bar
    // reaches 1.1 at 0.25 s, 0.95 at 0.375 s and 1 at the end.
    scaleTween = tweeny::from(0.0f)
                     .to(kPopOvershoot)
                     .during(500)
                     .via(tweeny::easing::quadraticOut)
                     .to(0.95f)
                     .during(250)
                     .via(tweeny::easing::quadraticInOut)
                     .to(1.0f)
                     .during(250)
                     .via(tweeny::easing::quadraticIn);
    fillTimer.setDuration(0.125f);
    fillTimer.finish();
    // A flat tween, so that update has something to seek before the first fill.
    fillTween = tweeny::from(0.0f).to(0.0f).during(1000).via(tweeny::easing::linear);
    setContentSize(engine::Size(width, 2.0f * unit));
}

// A bar that goes while it fills takes its fill loop with it.
FillUpBarNode::~FillUpBarNode()
{
    if (loopPlaying)
        UISound::stop(kFillLoopSound);
}

void FillUpBarNode::animateToTarget()
{
    // The 1000 is only the tween's scale; fillTimer makes the fill last 0.125 s. It starts from
    // the last finished fill: with 0.2 shown, a call made halfway to 0.6 starts from 0.2 again.
    fillTween = tweeny::from(shownFill).to(targetFill).during(1000).via(tweeny::easing::quadraticOut);
    fillTimer.reset();
    // The loop is kept: only its instance lets the end of the fill stop it.
    if (targetFill > shownFill) {
        UISound::playKept(kFillLoopSound);
        loopPlaying = true;
    }
}

void FillUpBarNode::appear(std::function<void()> onDone)
{
    appearTimer.setCallback(onDone);
    appearTimer.reset();
    if (drawNode != nullptr)
        drawNode->setVisible(true);
    // A target set before this call is lost, so set it afterwards.
    targetFill = 0.0f;
    shownFill = 0.0f;
}

void FillUpBarNode::disappear(std::function<void()> onDone)
{
    hideTimer.setCallback(onDone);
    hideTimer.reset();
}

void FillUpBarNode::startTimer(std::function<void()> onDone)
{
    delayTimer.onComplete = std::move(onDone);
    delayTimer.reset();
}

float FillUpBarNode::scaleFactor(float dt)
{
    float k = 1.0f;
    if (!appearTimer.isDone()) {
        appearTimer.update(dt);
        k = seekTween(scaleTween, clamped(appearTimer.getProgress()));
    } else {
        k = appearTimer.getProgress();
    }
    if (!hideTimer.isDone()) {
        hideTimer.update(dt);
        // Hiding overrides the pop-in factor and runs the tween backwards, so the bar swells
        // first: a quarter of the way in it seeks 0.75 and gets 0.95, halfway in 1.1.
        k = seekTween(scaleTween, clamped(1.0f - hideTimer.getProgress()));
        if (hideTimer.isDone() && drawNode != nullptr) {
            drawNode->clear();
            // Clearing alone would not last, because update goes on to drawBar in this same frame
            // and in later ones. The draw node stays hidden until appear shows it.
            drawNode->setVisible(false);
        }
    }
    return k;
}

void FillUpBarNode::stepFill(float dt)
{
    if (fillTimer.isDone())
        return;
    fillTimer.update(dt);
    if (!fillTimer.isDone())
        return;
    UISound::stop(kFillLoopSound);
    loopPlaying = false;
    // The finish sound marks any change of fill, a shrinking one included, although only a growing
    // one started the loop.
    if (shownFill != targetFill)
        UISound::play(kFillFinishSound);
    shownFill = targetFill;
}

void FillUpBarNode::update(float dt)
{
    if (!delayTimer.isDone())
        delayTimer.update(dt);
    const float k = scaleFactor(dt);
    stepFill(dt);
    const float fill = seekTween(fillTween, clamped(fillTimer.getProgress()));
    drawBar(k * width, fill);
}

float FillUpBarNode::trackRadius() const
{
    return 2.0f * unit;
}

engine::Rect FillUpBarNode::getTrackBox() const
{
    // With width 100 and unit 5 the length is 110 and the radius 10, so the box is 130 wide and 20
    // high.
    const float length = kPopOvershoot * width;
    const float radius = trackRadius();
    return engine::Rect(getPositionX() - length * 0.5f - radius, getPositionY() - radius, length + 2.0f * radius,
                        2.0f * radius);
}

void FillUpBarNode::drawBar(float length, float fill)
{
    // Recorded before the null check, so getDrawn also answers for a bar without a draw node.
    drawn = {length, fill, targetFill != fill};
    if (drawNode == nullptr)
        return;
    const engine::Vec2 at = getPosition();
    const float left = at.x - length * 0.5f;
    const float radius = trackRadius();
    drawNode->clear();
    // Later segments cover earlier ones: the track lies lowest, then the target, then the fill.
    // When the fill shrinks, it hides the target part.
    drawNode->drawSegment({left, at.y}, {left + length, at.y}, radius, engine::Color4F(0, 0, 0, 0.25f));
    if (drawn.targetPart)
        drawNode->drawSegment({at.x - 0.995f * length * 0.5f, at.y}, {left + length * targetFill, at.y}, radius,
                              engine::Color4F(targetColor, 1.0f));
    drawNode->drawSegment({left, at.y}, {left + length * fill, at.y}, radius, engine::Color4F(fillColor, 1.0f));
}
