/*
 * Draws one puzzle's box and plays the change from the status last shown to the current one.
 * createSprites builds the layers for the old status, with the lock and completion marks present
 * but hidden when they do not apply. startReveal then restarts the timer, update counts off the
 * waiting steps and plays the pop, and showStatus finally switches the layers and press state. The
 * two statuses differ until that last step, and their difference is what makes a reveal happen.
 */
#include "game/ui/PuzzleSelectButton.h"

#include <algorithm>
#include <utility>

#include "engine/content/Sprite.h"

PuzzleSelectButton::~PuzzleSelectButton() = default;

bool PuzzleSelectButton::init(const engine::Size& size, const engine::Size& touchSizeIn, int shownStatusIn,
                              int statusIn, int delayStepsIn, bool extraOutlineIn, engine::Color3B colour,
                              float period, engine::Color3B line1, engine::Color3B line2, engine::Color3B line3,
                              engine::Color3B fill, int touchPriorityIn, bool swallowTouchesIn, Callback onReleaseIn,
                              int indexIn, int starsIn, bool selectedIn)
{
    // The members are filled before the base init so that createSprites, which reads them, finds
    // the final values whenever the base calls it.
    index = indexIn;
    stars = starsIn;
    shownStatus = shownStatusIn;
    status = statusIn;
    delaySteps = delayStepsIn;
    extraOutline = extraOutlineIn;
    selected = selectedIn;
    setColor(colour);
    lineColor1 = line1;
    lineColor2 = line2;
    lineColor3 = line3;
    fillColor = fill;
    if (!SimpleButton::init(size, touchSizeIn, nullptr, nullptr, touchPriorityIn, swallowTouchesIn, nullptr,
                            std::move(onReleaseIn), true))
        return false;
    revealTimer.setDuration(period);
    // A finished timer makes update return at once, so the box stays still until startReveal
    // resets it.
    revealTimer.finish();
    // The tween is sought by the timer's progress, so these durations act as shares of the period:
    // growth to 1.25 takes 600 of 1000, the dip to 0.75 the next 300, and the return the last 100.
    // It ends at 1.0, leaving the box at its normal scale.
    popTween = tweeny::from(1.0f)
                   .to(1.25f)
                   .during(600)
                   .via(tweeny::easing::quadraticOut)
                   .to(0.75f)
                   .during(300)
                   .via(tweeny::easing::quarticIn)
                   .to(1.0f)
                   .during(100)
                   .via(tweeny::easing::quarticIn);
    scheduleUpdate();
    return true;
}

void PuzzleSelectButton::createSprites()
{
    const float w = buttonSize.width;
    const engine::Vec2 middle(w * 0.5f, w * 0.5f);
    // Returns null when the image cannot be loaded, and the callers that go on to use the sprite
    // check for that.
    auto add = [&](engine::Node* to, const char* file, const engine::Color3B& tint, engine::Vec2 at,
                   int z) -> engine::Sprite* {
        engine::Sprite* sprite = engine::Sprite::createWithFile(file);
        if (sprite == nullptr)
            return nullptr;
        sprite->setColor(tint);
        sprite->setPosition(at);
        to->addChild(sprite, z);
        return sprite;
    };
    // This sprite is never added to the button; it just supplies the art's width. A 100 wide
    // button with 200 wide art gives a scale of 0.5, and missing art gives 1. The same factor is
    // used for every full-size layer so they stay aligned.
    engine::Sprite* probe = engine::Sprite::createWithFile("puzzleSelectBoxOpen.png");
    const float artWidth = probe != nullptr ? probe->getContentSize().width : 0.0f;
    const float scale = artWidth > 0 ? w / artWidth : 1.0f;
    auto layer = [&](const char* file, const engine::Color3B& tint) {
        engine::Sprite* sprite = add(this, file, tint, middle, 0);
        if (sprite != nullptr)
            sprite->setScale(scale);
        return sprite;
    };

    layer("puzzleSelectBoxFilled.png", fillColor);
    if (selected)
        if (engine::Sprite* ring = layer("puzzleSelectBoxOpenSelected.png", normalColor))
            ring->setOpacity(63);
    if (extraOutline)
        layer("packButtonOutlineExtra.png", lineColor3);
    lockSprite = add(this, "lock.png", normalColor, middle, 0);
    if (lockSprite != nullptr) {
        // Sizes the lock to half the button's width whatever its art measures: for a 100 wide
        // button and 40 wide art the scale is 1.25. The check avoids dividing by zero.
        const float lockWidth = lockSprite->getContentSize().width;
        if (lockWidth > 0)
            lockSprite->setScale(w * 0.5f / lockWidth);
        lockSprite->setAnchorPoint({0.5f, 0.5f});
        lockSprite->setOpacity(127);
        lockSprite->setVisible(shownStatus == kLocked);
    }

    engine::Sprite* box = layer("puzzleSelectBoxOpen.png", normalColor);
    normalNode = box;
    if (box != nullptr) {
        // The marks hang under the scaled box and inherit its scale, so they are centred in the
        // art's own unscaled size and not at the button's middle. They are built even for an
        // unfinished puzzle, so that a reveal needs nothing more than a visibility change.
        completedNode = engine::Node::create();
        box->addChild(completedNode, -1);
        const engine::Size art = box->getContentSize();
        const engine::Vec2 centre(art.width * 0.5f, art.height * 0.5f);
        if (stars >= 2) {
            add(completedNode, "puzzleSelectLine1.png", lineColor1, centre, -1);
            add(completedNode, "puzzleSelectLine2.png", lineColor2, centre, -1);
        }
        if (stars >= 3)
            add(completedNode, "puzzleSelectLine3.png", lineColor3, centre, -1);
        add(completedNode, "puzzleSelectCheck.png", normalColor, centre, -1);
        completedNode->setVisible(shownStatus == kCompleted);
    }

    pressedNode = layer("puzzleSelectBoxFilled.png", normalColor);
    if (pressedNode != nullptr)
        pressedNode->setVisible(false);
    // Tests the shown status, not the current one: a newly opened box cannot be pressed until
    // showStatus enables it at the end of its reveal.
    if (shownStatus == kLocked)
        setEnabled(false);
}

// Does nothing when there is no change to show, so it can be called on every box in the grid.
void PuzzleSelectButton::startReveal()
{
    if (status != shownStatus)
        revealTimer.reset();
}

void PuzzleSelectButton::cancelPress()
{
    // Set before release is called, so that the flag is already up while the release is handled.
    cancelled = true;
    release(lastTouchFake);
}

// Each full run of the timer is one step. With delaySteps at 2, the first two runs pass without
// movement and lower it to 1 and then 0; the third plays the pop, and showStatus follows after
// three periods in all.
void PuzzleSelectButton::update(float dt)
{
    if (revealTimer.isDone())
        return;
    revealTimer.update(dt);
    const float pop = seekTween(popTween, std::clamp(revealTimer.getProgress(), 0.0f, 1.0f));
    // The scale is touched only in the box's own turn, which keeps waiting boxes still.
    if (delaySteps == 0)
        setScale(pop);
    if (!revealTimer.isDone())
        return;
    if (delaySteps > 0) {
        --delaySteps;
        revealTimer.reset();
        return;
    }
    showStatus();
}

// A change back to locked shows nothing new: boxes are never locked again in play.
void PuzzleSelectButton::showStatus()
{
    if (status == shownStatus)
        return;
    // Covers a completed box going back to open, whose marks have to disappear.
    if (status == kOpen && completedNode != nullptr)
        completedNode->setVisible(false);
    if (status == kCompleted && completedNode != nullptr)
        completedNode->setVisible(true);
    if (status != kLocked) {
        if (lockSprite != nullptr)
            lockSprite->setVisible(false);
        setEnabled(true);
    }
    // Bringing the two statuses level ends the change: another startReveal has no effect until
    // they differ again.
    shownStatus = status;
}
