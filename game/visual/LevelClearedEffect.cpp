/*
 * Four timers drive a set of nodes that the constructor builds at zero scale. Each update steps
 * the delay and then the growth, while the hold timer runs beside them from the start and decides
 * when the shrink begins. Growth and shrink write the same band and label scales, so the later
 * call in a frame wins. The strokes are plain objects that draw into one shared draw node, and
 * they only start once the growth is over.
 */
#include "game/visual/LevelClearedEffect.h"

#include <algorithm>
#include <utility>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/ui/LineTracer.h"
#include "game/ui/UISound.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr float kGrowDuration = 0.2f;
constexpr float kShrinkDuration = 0.2f;
constexpr float kStrokeDuration = 0.5f;
// The bands and the label share this order, above the draw node at 0, so their stacking among
// themselves rests on the order they are added: back band, front band, label.
constexpr int kBandZ = 1;

}  // namespace

LevelClearedEffect::LevelClearedEffect(const std::string& text, engine::Color3B frontColor,
                                       engine::Color3B backColor, engine::Color3B textColor,
                                       std::function<void()> onShownIn, std::function<void()> onFinishedIn,
                                       float height, float extraHeight, float hold, float delay)
    : onShown(std::move(onShownIn)), onFinished(std::move(onFinishedIn))
{
    engine::Node::init();
    delayTimer.restart(delay);
    growTimer.restart(kGrowDuration);
    // Counts from construction, alongside the delay, so it has to include it: a hold of 1.5 and a
    // delay of 0.5 start the shrink after 2 seconds.
    holdTimer.restart(hold + delay);
    shrinkTimer.restart(kShrinkDuration);

    const float width = engine::Director::getInstance()->getWinSizeInPixels().width;
    if (extraHeight > 0.0f) {
        // With a height of 100 and an extra height of 20, this band shows 10 above and 10 below
        // the front one.
        backBand = RectangleSprite::create({width, height + extraHeight});
        if (backBand != nullptr) {
            backBand->setScaleX(0.0f);
            backBand->setColor(backColor);
            addChild(backBand, kBandZ);
        }
    }
    // Centre-anchored at the effect's origin, so the bands grow from the middle outwards.
    frontBand = RectangleSprite::create({width, height});
    if (frontBand != nullptr) {
        frontBand->setScaleX(0.0f);
        frontBand->setColor(frontColor);
        addChild(frontBand, kBandZ);
    }
    label = LocManager::getInstance()->createLabelWithText(text, 0, height * 0.5f);
    if (label != nullptr) {
        label->setColor(textColor);
        label->setScale(0.0f);
        addChild(label, kBandZ);
        if (GameDataManager::getInstance()->isDebugUiHidden())
            label->setVisible(false);
    }
    drawNode = engine::DrawNode::create(2.0f);
    addChild(drawNode, 0);
    addStrokes(width, height, frontColor);

    finished = false;
    // If the delay is already over here, update never sees it change from waiting to done and
    // would not play the start sound.
    if (delayTimer.isDone())
        UISound::play(kStartSound);
}

LevelClearedEffect::~LevelClearedEffect()
{
    // The tracers are not nodes, so no parent releases them; they are created in addStrokes and
    // deleted here.
    for (LineTracer* tracer : tracers)
        delete tracer;
}

void LevelClearedEffect::addStrokes(float width, float h, engine::Color3B frontColor)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color4F front(frontColor, 1.0f);
    const auto tile = [skin](int kind) { return engine::Color4F(getSkinTileColor(skin, TileType(kind)), 1.0f); };
    // Inset by a unit from the window's edges.
    const float l = u - width / 2;
    const float r = width / 2 - u;
    // Starts lie on the band's top or bottom edge. With h = 100 and l = -480, the upper left
    // slanted stroke runs from (-480, 50) to (-380, 150), and its half-length partner stops at
    // (-430, 100). The row count has to match kStrokeCount: more rows do not compile, and fewer
    // leave default entries that still get a tracer.
    const struct {
        engine::Vec2 start;
        engine::Vec2 end;
        engine::Color4F color;
        float delay;
    } strokes[kStrokeCount] = {
        {{l, h / 2}, {l, 1.5f * h}, front, 0.125f},
        {{r, h / 2}, {r, 1.5f * h}, front, 0.0f},
        {{l, h / 2}, {l + h, 1.5f * h}, front, 0.0f},
        {{r, h / 2}, {r - h, 1.5f * h}, front, 0.125f},
        {{l, -h / 2}, {l, -1.5f * h}, front, 0.125f},
        {{r, -h / 2}, {r, -1.5f * h}, front, 0.125f},
        {{l, -h / 2}, {l + h, -1.5f * h}, front, 0.125f},
        {{r, -h / 2}, {r - h, -1.5f * h}, front, 0.0f},
        // Half-length strokes over the slanted ones, in the skin's shape colours.
        {{l, -h / 2}, {l + h / 2, -h}, tile(3), 0.0f},
        {{r, -h / 2}, {r - h / 2, -h}, tile(0), 0.125f},
        {{l, h / 2}, {l + h / 2, h}, tile(1), 0.125f},
        {{r, h / 2}, {r - h / 2, h}, tile(2), 0.0f},
    };
    for (const auto& s : strokes) {
        auto* tracer = new LineTracer(drawNode, s.start, s.end, u, s.color, kStrokeDuration, s.delay);
        // The strokes begin with the shooting line, not with a growing dot.
        tracer->setPhase(1);
        tracers.push_back(tracer);
    }
}

void LevelClearedEffect::update(float dt)
{
    // Read before the timer moves, so that the one frame in which the delay ends can be told
    // apart. That frame also gives its full dt to the growth.
    const bool wasWaiting = !delayTimer.isDone();
    delayTimer.update(dt);
    if (delayTimer.isDone()) {
        if (wasWaiting)
            UISound::play(kStartSound);
        grow(dt);
    }
    // The shrink runs after the grow, so a hold shorter than the grow ends with its scales.
    if (holdTimer.updateAndCheck(dt))
        shrink(dt);
}

void LevelClearedEffect::grow(float dt)
{
    growTimer.update(dt);
    const float e = easeInQuadUnit(growTimer.getProgress());
    setBandScale(e);
    // The text waits until the bands are at 0.3 of their width, then uses the remaining 0.7 as its
    // own range: at e = 0.65 it is halfway through its ease, and at e = 1 it is at full size.
    if (label != nullptr && e > 0.3f)
        label->setScale(easeOutQuadUnit((e - 0.3f) / 0.7f));
    // This method keeps being called after its timer is done, and from then on the part below
    // steps the strokes.
    if (!growTimer.isDone())
        return;
    if (onShown) {
        UISound::play(kReachEdgeSound);
        // The member is emptied before the callback runs, so later frames that reach this point
        // find nothing to call. The effect must survive the call, since the strokes below still
        // use it.
        std::exchange(onShown, nullptr)();
    }
    // Each stroke runs its line, tail and end dot once and then is left out.
    drawNode->clear();
    for (LineTracer* tracer : tracers)
        if (tracer->loopCount < 1)
            tracer->update(dt);
}

void LevelClearedEffect::shrink(float dt)
{
    shrinkTimer.update(dt);
    const float p = shrinkTimer.getProgress();
    // The text is gone at 65% of the shrink, 0.13 s into 0.2 s, so the bands close after it.
    if (label != nullptr)
        label->setScale(1.0f - easeOutQuadUnit(std::min(p / 0.65f, 1.0f)));
    setBandScale(1.0f - easeOutQuadUnit(p));
    if (!shrinkTimer.isDone())
        return;
    // Set before the callback, so code called from there already sees the effect as over.
    finished = true;
    if (onFinished) {
        UISound::play(kFinishSound);
        std::exchange(onFinished, nullptr)();
    }
}

void LevelClearedEffect::setBandScale(float scaleX)
{
    for (RectangleSprite* band : {frontBand, backBand})
        if (band != nullptr)
            band->setScaleX(scaleX);
}
