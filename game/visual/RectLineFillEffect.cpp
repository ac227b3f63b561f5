/*
 * Animates an L-shaped line as a chain of timed stages. The constructor turns the leg lengths into
 * stage durations, finishes the timers and restarts only the first stage to run. When a stage
 * ends, update resets the timer of the next one. Two bars grow to draw the line; once they are
 * complete, two others replace them and shrink. If a bar cannot be made, none is kept and update
 * does nothing.
 */
#include "game/visual/RectLineFillEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

RectLineFillEffect::RectLineFillEffect(engine::Color3B colour, int id, std::function<void(int)> onReached,
    std::function<void(int)> onFinished, bool corner, float x0, float y0, float x1, float y1, float thickness,
    float opacity, float duration)
    : _id(id), _cornerPauses(corner), _onReached(std::move(onReached)),
      _onFinished(std::move(onFinished))
{
    const float eps = FLT_EPSILON;
    const float w = std::fabs(x1 - x0);
    const float h = std::fabs(y1 - y0);
    const float g = thickness;
    const float half = g / 2;
    // Direction of travel along each axis; equal coordinates count as -1.
    const float sx = x1 - x0 > 0 ? 1.0f : -1.0f;
    const float sy = y1 - y0 > 0 ? 1.0f : -1.0f;
    // A run without length would leave every stage at zero, and a timer of zero never runs: the
    // line would never finish.
    const float total = duration > 0.0f ? duration : eps;
    const float o = corner ? g : 0.0f;
    // Time is shared out by length. For w 30, h 60 and thickness 10 without the corner flag the
    // path is 90: across gets 1/3 and up 2/3, each halved below between drawing and wiping. With
    // the flag both legs count 10 more and the path is 110: across gets 40/110, up 60/110 and each
    // pause 10/110.
    const float path = (h + o) + (w + o);
    const float across = std::max(path > 0.0f ? (w + o) / path : 0.0f, eps);
    float up = 0.0f;
    if (corner) {
        const float pause = std::max(path > 0.0f ? g / path : 0.0f, eps) * total;
        for (Stage stage : {kPauseIn, kPauseOut}) {
            timer(stage).setDuration(pause);
            timer(stage).finish();
        }
        up = std::max(path > 0.0f ? (h + o - g) / path : 0.0f, eps);
    } else {
        up = std::max(1.0f - across, eps);
    }
    for (Stage stage : {kDrawAcross, kWipeAcross})
        timer(stage).setDuration(across * total * 0.5f);
    for (Stage stage : {kDrawUp, kWipeUp})
        timer(stage).setDuration(up * total * 0.5f);
    // update skips a finished timer, so a stage runs only after its reset.
    for (Stage stage : {kDrawAcross, kDrawUp, kWipeAcross, kWipeUp})
        timer(stage).finish();

    // The corner square belongs to the horizontal bar while drawing and to the vertical bar while
    // wiping. With w 30, h 60 and thickness 10 the bars are 35 and 55 long, then 25 and 65, and
    // both pairs cover the same L.
    _growHorizontal = RectangleSprite::create(engine::Size(w + half, g));
    _growVertical = RectangleSprite::create(engine::Size(g, h - half));
    _wipeHorizontal = RectangleSprite::create(engine::Size(w - half, g));
    _wipeVertical = RectangleSprite::create(engine::Size(g, h + half));
    RectangleSprite* bars[] = {_growHorizontal, _growVertical, _wipeHorizontal, _wipeVertical};
    if (std::any_of(std::begin(bars), std::end(bars), [](RectangleSprite* bar) { return bar == nullptr; })) {
        _growHorizontal = _growVertical = _wipeHorizontal = _wipeVertical = nullptr;
        return;
    }
    // 0.5 becomes 127; results outside 0 to 255 are clamped before the narrowing to eight bits.
    const auto alpha = static_cast<uint8_t>(std::clamp(static_cast<int>(opacity * 255.0f), 0, 255));
    for (RectangleSprite* bar : bars) {
        bar->setColor(colour);
        bar->setOpacity(alpha);
    }
    _growHorizontal->setAnchorPoint(engine::Vec2(sx > 0 ? 0.0f : 1.0f, 0.5f));
    _growHorizontal->setPosition(x0, y0);
    _growHorizontal->setScaleX(0.0f);
    _growVertical->setAnchorPoint(engine::Vec2(0.5f, sy > 0 ? 0.0f : 1.0f));
    _growVertical->setPosition(x1, y0 + sy * half);
    _growVertical->setScaleY(0.0f);
    // The wiping bars are pinned at their far ends, so shrinking them eats the line from its
    // start.
    _wipeHorizontal->setAnchorPoint(engine::Vec2(sx > 0 ? 1.0f : 0.0f, 0.5f));
    _wipeHorizontal->setPosition(x0 + sx * (w - half), y0);
    _wipeHorizontal->setVisible(false);
    _wipeVertical->setAnchorPoint(engine::Vec2(0.5f, sy > 0 ? 1.0f : 0.0f));
    _wipeVertical->setPosition(x1, y1);
    _wipeVertical->setVisible(false);

    if (g > w) {
        // The horizontal leg is shorter than the line is thick: only the vertical leg is drawn.
        _growHorizontal->setVisible(false);
        // The chain starts at the vertical leg here, with half of the total to draw it and half to
        // wipe it, and without corner pauses.
        timer(kDrawUp).setDuration(total * 0.5f);
        timer(kWipeUp).setDuration(total * 0.5f);
        timer(kDrawUp).reset();
        timer(kWipeUp).finish();
        _growVertical->setPosition(x0 + sx * w, y0 - sy * half);
        _cornerPauses = false;
    } else {
        timer(kDrawAcross).reset();
    }
    for (RectangleSprite* bar : bars)
        addChild(bar);
    // Reached only with all bars built; the early return above leaves the inherited value.
    finished = false;
}

RectLineFillEffect::~RectLineFillEffect() = default;

bool RectLineFillEffect::init()
{
    return engine::Node::init();
}

void RectLineFillEffect::update(float dt)
{
    // One test covers all the bars, since the constructor keeps all four or none.
    if (_growHorizontal == nullptr)
        return;
    // Each stage starts the next when it ends, and the stage it started runs on the same step.
    if (!timer(kDrawAcross).isDone()) {
        if (timer(kDrawAcross).updateAndCheck(dt))
            timer(_cornerPauses ? kPauseIn : kDrawUp).reset();
        _growHorizontal->setScaleX(easeInQuadUnit(timer(kDrawAcross).getProgress()));
    }
    if (!timer(kPauseIn).isDone() && timer(kPauseIn).updateAndCheck(dt))
        timer(kDrawUp).reset();
    if (!timer(kDrawUp).isDone()) {
        const bool reached = timer(kDrawUp).updateAndCheck(dt);
        _growVertical->setScaleY(easeInQuadUnit(timer(kDrawUp).getProgress()));
        if (reached) {
            timer(timer(kWipeAcross).duration > 0.0f ? kWipeAcross : kWipeUp).reset();
            _growHorizontal->setVisible(false);
            _growVertical->setVisible(false);
            _wipeHorizontal->setVisible(true);
            _wipeVertical->setVisible(true);
            // Called after the bars are swapped. The rest of update still uses the timers, so the
            // callback must leave this effect alive.
            if (_onReached)
                _onReached(_id);
        }
    }
    if (!timer(kWipeAcross).isDone()) {
        if (timer(kWipeAcross).updateAndCheck(dt))
            timer(_cornerPauses ? kPauseOut : kWipeUp).reset();
        _wipeHorizontal->setScaleX(1.0f - easeOutQuadUnit(timer(kWipeAcross).getProgress()));
    }
    if (!timer(kPauseOut).isDone() && timer(kPauseOut).updateAndCheck(dt))
        timer(kWipeUp).reset();
    if (!timer(kWipeUp).isDone()) {
        const bool ended = timer(kWipeUp).updateAndCheck(dt);
        _wipeVertical->setScaleY(1.0f - easeOutQuadUnit(timer(kWipeUp).getProgress()));
        if (ended) {
            // Set before the callback, which therefore already sees the effect as finished.
            finished = true;
            if (_onFinished)
                _onFinished(_id);
        }
    }
}
