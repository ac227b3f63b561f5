/*
 * Builds a banner from stacked bands, a stripe and a label, then animates it with a chain of
 * timers. Opening runs sideways, then upwards, then the stripe; when the stripe passes
 * kPopProgress, the label and the streaks start. The show timer runs beside this from
 * construction, and its end starts the closing, which plays the opening scales backwards. Timers
 * set idle count as done, so a stage sleeps until the stage before it calls reset(). The owner
 * must keep calling update() until isFinished() turns true.
 */
#include "game/visual/SpeedChangeEffect.h"

#include <string>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpeedLine.h"

namespace {

constexpr float kOpenXDuration = 0.1875f;
constexpr float kOpenYDuration = 0.09375f;
constexpr float kStripeDuration = 0.1875f;
constexpr float kPopDuration = 0.1875f;
constexpr float kEndingShare = 0.65f;
// The band starts and ends as a line this fraction of its height.
constexpr float kLineScale = 0.075f;
constexpr float kLabelFontSize = 150.0f;
constexpr float kStreakCycle = 0.5f;
constexpr float kStreakPause = 0.125f;

// Maps an eased 0..1 to the band's height scale, so the band never gets thinner than its line: 0
// gives 0.075, 0.5 gives 0.5375 and 1 gives 1.
float bandScaleY(float e)
{
    return kLineScale + (1.0f - kLineScale) * e;
}

// Anchored at the middle of its left edge, so a horizontal scale grows the band rightwards from x
// = 0. Returns null when the sprite cannot be created, which callers that use the result must
// check.
RectangleSprite* addBand(engine::Node* parent, engine::Size size, engine::Color3B color)
{
    RectangleSprite* band = RectangleSprite::create(size);
    if (band == nullptr)
        return nullptr;
    band->setAnchorPoint({0.0f, 0.5f});
    band->setPosition(0.0f, 0.0f);
    band->setColor(color);
    parent->addChild(band);
    return band;
}

}  // namespace

SpeedChangeEffect::SpeedChangeEffect(engine::Size screen, engine::Size area, int number, bool flippedIn, int tileType,
                                     bool showTrackComplete, float u, float showDuration)
    : flipped(flippedIn), unit(u)
{
    engine::Node::init();
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    const engine::Color3B ink = getSkinForegroundColor(skin);
    const engine::Color3B tile = getSkinTileColor(skin, TileType(tileType));
    const engine::Color3B contrast = mostContrastingTileColor(skin, tile);

    width = screen.width;
    quarterHeight = area.height * 0.25f;
    streakColors = {getSkinTileColor(skin, TileType(0)), getSkinTileColor(skin, TileType(3)),
                    getSkinTileColor(skin, TileType(1))};
    // The track-complete text is a long word: half the number's size.
    labelScale = quarterHeight * (showTrackComplete ? 0.5f : 1.0f) / kLabelFontSize;

    // The order of adding is the order of drawing. The contrast band is 4 u taller than the
    // background on the same centre line, so 2 u of it shows as an edge above and below.
    addBand(this, {width, quarterHeight + 4.0f * u}, contrast);
    addBand(this, {width, quarterHeight}, background);
    stripe = addBand(this, {width, 4.0f * u}, tile);
    if (stripe != nullptr) {
        stripe->setVisible(false);
        stripe->setScaleX(0.0f);
    }
    const std::string text = showTrackComplete
                                 ? LocManager::getInstance()->getText(TextKeys::tempo_trackCompleteSansExc, "complete")
                                 : std::to_string(number);
    label = LocManager::getInstance()->createLabelWithText(text, 0, kLabelFontSize);
    const float labelWidth = label != nullptr ? label->getContentSize().width : 0.0f;
    // Added after the stripe, so it hides the stripe behind the label, with 30 u to spare on each
    // side. It has the band's own colour and shows only as a gap in the stripe.
    if (RectangleSprite* plate =
            addBand(this, {labelWidth * labelScale + 60.0f * u, quarterHeight / 4.0f}, background)) {
        plate->setAnchorPoint({0.5f, 0.5f});
        plate->setPosition(width / 2.0f, 0.0f);
    }
    if (label != nullptr) {
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(width / 2.0f, 0.0f);
        label->setColor(ink);
        label->setVisible(false);
        label->setScale(0.0f);
        addChild(label);
    }

    setAnchorPoint({0.0f, 0.5f});
    // The children span x = 0 to width, so half a width to the left centres the banner on its
    // parent's origin.
    setPosition(-width / 2.0f, 0.0f);
    setScaleY(kLineScale);
    setScaleX(0.0f);

    openXTimer.restart(kOpenXDuration);
    stripeTimer.restart(kStripeDuration);
    // The pop and closing timers must start out idle: a running one would pop the label or close
    // the band at once.
    popTimer.setIdle(kPopDuration);
    openYTimer.setIdle(kOpenYDuration);
    closeYTimer.setIdle(kOpenYDuration);
    closeXTimer.setIdle(kOpenXDuration);
    showTimer.restart(showDuration);
    endingTimer.restart(kEndingShare * showDuration);
}

SpeedChangeEffect::~SpeedChangeEffect() = default;

float SpeedChangeEffect::getProgress() const
{
    return showTimer.getProgress();
}

void SpeedChangeEffect::update(float dt)
{
    // Steps the streaks before open() can spawn them, so new streaks get their first step in the
    // next update.
    for (SpeedLine* streak : streaks)
        streak->update(dt);
    open(dt);
    if (!endingTimer.isDone()) {
        endingTimer.update(dt);
        if (endingTimer.isDone())
            ending = true;
    }
    if (!showTimer.isDone()) {
        showTimer.update(dt);
        if (showTimer.isDone()) {
            if (label != nullptr)
                label->setVisible(false);
            if (stripe != nullptr)
                stripe->setVisible(false);
            // close() runs later in this same update, so the closing starts without a frame's
            // wait. It takes 0.28125 seconds, as long as the two opening stages.
            closeYTimer.reset();
        }
    }
    // After the opening, so that a show shorter than the opening ends with the closing scales.
    close(dt);
}

// Runs one stage per call: the timer reset at the end of a stage gets its first dt in the next
// update, and time left over from a stage is dropped.
void SpeedChangeEffect::open(float dt)
{
    if (!openXTimer.isDone()) {
        openXTimer.update(dt);
        setScaleX(easeInQuadUnit(openXTimer.getProgress()));
        if (openXTimer.isDone())
            openYTimer.reset();
    } else if (!openYTimer.isDone()) {
        openYTimer.update(dt);
        setScaleY(bandScaleY(easeInQuadUnit(openYTimer.getProgress())));
        if (openYTimer.isDone()) {
            stripeTimer.reset();
            if (stripe != nullptr)
                stripe->setVisible(true);
        }
    } else {
        if (!popTimer.isDone()) {
            popTimer.update(dt);
            // The scale starts from a quarter of the final size and settles at labelScale when the
            // elastic curve reaches 1.
            const auto pop = static_cast<float>(elasticOut(popTimer.getProgress()));
            if (label != nullptr)
                label->setScale(labelScale * (0.25f + 0.75f * pop));
        }
        runStripe(dt);
    }
}

void SpeedChangeEffect::runStripe(float dt)
{
    if (stripeTimer.isDone())
        return;
    const float before = stripeTimer.getProgress();
    stripeTimer.update(dt);
    const float after = stripeTimer.getProgress();
    if (stripe != nullptr)
        stripe->setScaleX(after);
    // Comparing the progress before and after the step catches the crossing once, even when a long
    // frame carries the stripe from 0 to 1. Without the first test, streaks would be spawned on
    // every later step.
    if (before < kPopProgress && after >= kPopProgress) {
        popTimer.reset();
        if (label != nullptr)
            label->setVisible(true);
        spawnStreaks();
    }
}

void SpeedChangeEffect::spawnStreaks()
{
    const float labelWidth = label != nullptr ? label->getContentSize().width : 0.0f;
    // Uses labelScale and not the label's current scale, which is still 0 at this point.
    const float half = labelWidth * labelScale * 0.5f;
    const float streakLength = quarterHeight * 0.5f;
    const float centre = width / 2.0f;
    // Three on each side, each further out, later and in the next colour.
    for (int i = 0; i < kStreakCount; ++i) {
        // Steps 0, 1 and 2 stand 7, 15 and 23 units beyond the label's edge and wait 0, 0.125 and
        // 0.25 seconds; i = 3 to 5 repeat them on the right.
        const int step = i % 3;
        const float offset = half + (7.0f + 8.0f * static_cast<float>(step)) * unit;
        const float x = i < 3 ? centre - offset : centre + offset;
        auto* streak = new SpeedLine(flipped, streakColors[static_cast<std::size_t>(step)], unit, streakLength,
                                     0.125f * static_cast<float>(step), kStreakCycle, kStreakPause);
        streak->autorelease();
        streak->setPosition(x, 0.0f);
        addChild(streak);
        // The list holds plain pointers; being children of the banner keeps the streaks alive, so
        // one that is removed must also leave this list.
        streaks.push_back(streak);
    }
}

void SpeedChangeEffect::close(float dt)
{
    if (!closeYTimer.isDone()) {
        closeYTimer.update(dt);
        // Feeds the remaining share into the opening curve, so the height retraces its way down to
        // the line before the width closes.
        setScaleY(bandScaleY(easeInQuadUnit(1.0f - closeYTimer.getProgress())));
        if (closeYTimer.isDone())
            closeXTimer.reset();
    } else if (!closeXTimer.isDone()) {
        closeXTimer.update(dt);
        setScaleX(easeInQuadUnit(1.0f - closeXTimer.getProgress()));
        if (closeXTimer.isDone())
            finished = true;
    }
}
