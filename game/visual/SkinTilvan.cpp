/*
 * Builds a tile from stacked sprites and keeps their visibility, tint and scale in step with its
 * count and state. init() loads the skin's sheet, makes, styles and adds the layers, then lets
 * refreshState() pick what is shown. Later, refreshState() starts the flash and pop timers when
 * the count changes, update() turns timer progress into scales, and visit() trims covered parts of
 * plate and face before drawing. Colours and art come through virtual methods, so subclasses can
 * change them alone.
 */
#include "game/visual/SkinTilvan.h"

#include <algorithm>
#include <string>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

using engine::Color3B;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr Color3B kTilvanWhite(255, 255, 255);
constexpr Color3B kTilvanBlack(0, 0, 0);
constexpr Color3B kTilvanInk(51, 56, 56);

// Truncates rather than rounds: 0.35 gives 89.25 and so 89. Alpha must lie between 0 and 1, as a
// float beyond the byte's range has no defined conversion.
std::uint8_t opacityOf(float alpha)
{
    return static_cast<std::uint8_t>(alpha * 255.0f);
}

// A layer is null when its kind has no such art or the frame is missing, so the code below uses
// these helpers instead of testing each pointer.
void show(engine::Node* node, bool visible)
{
    if (node != nullptr)
        node->setVisible(visible);
}

void tint(engine::Node* node, const Color3B& color)
{
    if (node != nullptr)
        node->setColor(color);
}

void rescale(engine::Node* node, float scale)
{
    if (node != nullptr)
        node->setScale(scale);
}

void add(engine::Node* parent, engine::Node* child)
{
    if (child != nullptr)
        parent->addChild(child);
}

} // namespace

Color3B SkinTilvan::getTileColor(TileType kind) const
{
    return getSkinTileColor(paletteSkin(), kind);
}

// A fixed factor above 0 replaces the caller's. The limit comes before the cast because the byte
// cannot take more: 200 at 1.5 gives 300 and so 255, 100 at 1.125 gives 112.5 and so 112.
Color3B SkinTilvan::getScaledTileColor(TileType kind, float factor) const
{
    if (fixedScaleFactor() > 0.0f)
        factor = fixedScaleFactor();
    const Color3B c = getTileColor(kind);
    const auto channel = [factor](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(static_cast<float>(v) * factor, 255.0f));
    };
    return Color3B(channel(c.r), channel(c.g), channel(c.b));
}

Color3B SkinTilvan::getBackgroundColor() const
{
    return getSkinBackgroundColor(paletteSkin());
}

Color3B SkinTilvan::getForegroundColor() const
{
    return getSkinForegroundColor(paletteSkin());
}

Color3B SkinTilvan::getSecondForegroundColor() const
{
    return kTilvanInk;
}

SkinTilvan::Highlight SkinTilvan::getHighlight() const
{
    if (tileType == TileType::square)
        return {kTilvanWhite, 0.35f};
    return {kTilvanWhite, tileType == TileType::cross ? 0.6f : 0.45f};
}

SkinTilvan::Shadow SkinTilvan::getShadow() const
{
    if (tileType == TileType::cross)
        return {kTilvanBlack, 1.0f, 0.5f};
    return {kTilvanInk, 1.0f, 0.65f};
}

SkinTilvan::Highlight SkinTilvan::outlineTint() const
{
    return {kTilvanBlack, 63.0f / 255.0f};
}

const char* SkinTilvan::getCollectBoxTexture(PowerUpType power)
{
    return TileSkin::getCollectBoxTexture(power);
}

// Each braced assignment resets the members it does not name, so the flags for cross and mystery
// must be set after it. An empty tile keeps every name null; star and countdown have no backing.
SkinTilvan::Art SkinTilvan::artFor(TileType kind) const
{
    Art art;
    switch (kind) {
    case TileType::square:
        art = {"tileSquareShape.png", "tileSquareOutline.png", "tileSquareOutlineDashed.png",
               "shape-square-background.png"};
        break;
    case TileType::triangle:
        art = {"tileTriangleShape.png", "tileTriangleOutline.png", "tileTriangleOutlineDashed.png",
               "shape-triangle-background.png"};
        break;
    case TileType::circle:
        art = {"tileCircleShape.png", "tileCircleOutline.png", "tileCircleOutlineDashed.png",
               "shape-circle-background.png"};
        break;
    case TileType::hexagon:
        art = {"tileHexagonShape.png", "tileHexagonOutline.png", "tileHexagonOutlineDashed.png",
               "shape-hexagon-background.png"};
        break;
    case TileType::star:
    case TileType::countdown:
        art = {"tileStarShape.png", "tileStarOutline.png", "tileStarOutlineDashed.png"};
        break;
    case TileType::empty: break;
    case TileType::cross:
        art = {"tileCrossShape.png", "skin-tilvan/tileCrossOutline.png", "tileCrossOutlineDashed.png",
               "shape-square-background.png"};
        art.outlineFromFile = true;
        art.crossShadow = Art::CrossShadow::frameOrFile;
        break;
    case TileType::mystery:
        art = {"tileStarShape.png", "tileStarOutline.png", "tileStarOutlineDashed.png",
               "shape-square-background.png"};
        art.breaking = true;
        art.cover = true;
        break;
    default: art = {"tileTriangleShape.png", "tileTriangleOutline.png", "tileHexagonOutlineDashed.png"}; break;
    }
    return art;
}

// Returns false, with no layer made here, if the base init() fails. The order matters: the sheet
// before any frame is asked for, color before whatever is tinted with it, and hideNumber before
// refreshState(), which reads it through showDigit().
bool SkinTilvan::init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
                      std::int32_t blocked, float gap, float scale)
{
    if (!TileSkin::init(kind, special, size, moves, blocked, gap, scale))
        return false;
    // The seasonal skins' frames are only in while a tile of theirs lives.
    seasonalSheet.show(paletteSkin());
    const Art art = artFor(kind);
    // Set before the face, the selection outline and hideNumber are chosen, since all three test
    // for 1: an empty tile gets the full frames and no number.
    if (kind == TileType::empty)
        specialType = 1;
    createShapeLayers(art);
    createBreakingFace(art);
    blockedDotsSprite = frameSprite("blocked-dots3.png");
    blockedRowSprite = frameSprite("blocked-vertical-2.png");
    blockedColumnSprite = frameSprite("blocked-horizontal-2.png");
    color = getTileColor(kind);
    pressedColor = getScaledTileColor(kind, kind == TileType::empty ? 1.85f : 1.125f);
    faceSprite = frameSprite(specialType == 1 ? "tileBackgroundFull.png" : "tileBackground.png");
    flashSprite = frameSprite("tileBackground.png");
    crossShadowSprite = createCrossShadow(art);
    // On a tile 80 wide the font size is 30, shown at two thirds as 20. update() scales the pop
    // relative to labelScale.
    numberLabel = engine::Label::createWithTTF(std::to_string(number), "Ubuntu-Bold.ttf", 0.375f * size.width);
    labelScale = 2.0f / 3.0f;
    if (numberLabel != nullptr) {
        numberLabel->setScale(labelScale);
        numberLabel->setColor(color);
        numberLabel->setVisible(false);
    }
    createCountDigits();
    styleLayers();
    if (art.backing != nullptr)
        shapeBackgroundSprite = frameSprite(art.backing);
    styleSprite(shapeBackgroundSprite, scale, color, true, 255);
    addLayers();
    createSelectionOutline();
    add(this, numberLabel);
    addCountDigits();
    hideNumber = specialType == 1 || kind == TileType::fixed || kind == TileType::fixedJoining;
    // The label stays hidden, as the digit sprites show the count, but later refreshes still keep
    // its text and tint current.
    show(numberLabel, false);
    refreshState();
    // Runs after the first refresh and finishes every timer, so a new tile stands still whatever
    // that refresh started.
    createTimersAndCover(art);
    return true;
}

void SkinTilvan::createShapeLayers(const Art& art)
{
    if (art.shape != nullptr)
        shapeSprite = frameSprite(art.shape);
    if (art.outline != nullptr)
        outlineSprite = art.outlineFromFile ? fileSprite(art.outline) : frameSprite(art.outline);
    if (art.dashed != nullptr)
        dashedOutlineSprite = frameSprite(art.dashed);
    if (art.blockedFill != nullptr)
        blockedFillSprite = frameSprite(art.blockedFill);
}

// Only the breaking sprite is kept as a member and recoloured on a press; the top piece keeps the
// background colour given here.
void SkinTilvan::createBreakingFace(const Art& art)
{
    if (!art.breaking)
        return;
    breakingSprite = frameSprite("background-breaking.png");
    Sprite* top = frameSprite("breaking-top.png");
    styleSprite(breakingSprite, baseScale, getTileColor(tileType), true, 255);
    styleSprite(top, baseScale, getBackgroundColor(), true, 255);
    if (breakingSprite != nullptr)
        addChild(breakingSprite, 1);
    if (top != nullptr)
        addChild(top, 1);
}

Sprite* SkinTilvan::createCrossShadow(const Art& art)
{
    switch (art.crossShadow) {
    case Art::CrossShadow::none: return nullptr;
    case Art::CrossShadow::fileOnly: return fileSprite("skin-tilvan/cross-shadow.png");
    case Art::CrossShadow::frameOrFile: break;
    }
    // Older sheets lack the frame; the loose image stands in without a log line.
    if (engine::Sprite* shadow = Sprite::createWithSpriteFrameName("cross-shadow.png"))
        return shadow;
    return fileSprite("skin-tilvan/cross-shadow.png");
}

void SkinTilvan::styleLayers()
{
    const float s = baseScale;
    styleSprite(faceSprite, s, color, true, 255);
    styleSprite(flashSprite, s, color, false, 255);
    styleSprite(crossShadowSprite, s, kTilvanBlack, true, 63);
    const Shadow shadow = getShadow();
    styleSprite(blockedDotsSprite, s, shadow.color, false, opacityOf(shadow.dotsAlpha));
    styleSprite(blockedRowSprite, s, shadow.color, false, opacityOf(shadow.barsAlpha));
    styleSprite(blockedColumnSprite, s, shadow.color, false, opacityOf(shadow.barsAlpha));
    const Highlight highlight = getHighlight();
    styleSprite(shapeSprite, s, highlight.color, true, opacityOf(highlight.alpha));
    styleSprite(blockedFillSprite, s, highlight.color, true, opacityOf(highlight.alpha));
    const Highlight outline = outlineTint();
    styleSprite(outlineSprite, s, outline.color, true, opacityOf(outline.alpha));
    styleSprite(dashedOutlineSprite, s, kTilvanBlack, false, 63);
}

// List order is stacking order, back to front. The flash must lie above the blocked marks to cover
// them while it shrinks, and the glyph and outlines above the flash to stay visible.
void SkinTilvan::addLayers()
{
    plateSprite = frameSprite("tileBackgroundFull.png");
    styleSprite(plateSprite, baseScale, getBackgroundColor(), true, 255);
    createFaceMiddle();
    for (engine::Node* layer : {static_cast<engine::Node*>(plateSprite), static_cast<engine::Node*>(faceSprite),
                                static_cast<engine::Node*>(blockedDotsSprite),
                                static_cast<engine::Node*>(blockedRowSprite),
                                static_cast<engine::Node*>(blockedColumnSprite),
                                static_cast<engine::Node*>(shapeBackgroundSprite),
                                static_cast<engine::Node*>(crossShadowSprite), static_cast<engine::Node*>(flashSprite),
                                static_cast<engine::Node*>(blockedFillSprite), static_cast<engine::Node*>(shapeSprite),
                                static_cast<engine::Node*>(outlineSprite),
                                static_cast<engine::Node*>(dashedOutlineSprite)})
        add(this, layer);
}

// Repeated on each visit because place, opacity or blending may have changed since the last; the
// holes must be right before the children are drawn.
void SkinTilvan::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    leavePlateUnderFace();
    TileSkin::visit(renderer, parentTransform, parentFlags);
}

namespace {

// Exact float comparison is enough: plate and face are styled with the same scale, so an untouched
// pair can match, and any difference merely has the plate drawn whole.
bool samePlace(const engine::Node* a, const engine::Node* b)
{
    return a->getPosition() == b->getPosition() && a->getScaleX() == b->getScaleX() &&
           a->getScaleY() == b->getScaleY() && a->getRotationSkewX() == b->getRotationSkewX() &&
           a->getRotationSkewY() == b->getRotationSkewY() && a->getSkewX() == b->getSkewX() &&
           a->getSkewY() == b->getSkewY() && a->getAnchorPoint() == b->getAnchorPoint() &&
           a->getContentSize().equals(b->getContentSize()) && a->getZOrder() == b->getZOrder() &&
           a->getGlobalZOrder() == b->getGlobalZOrder();
}

// The face's corners are rounded with a radius of 0.12 of its side (the art tool's tile face).
// A square inset by 0.05 of the side stays six texels inside the rounding at its corners and
// clear of the filtered edge: the face is opaque white there, which tinted is its colour alone.
constexpr float kFaceMiddleInset = 0.05f;
// The face's own hole is a little smaller than the middle, so the two overlap (both its colour)
// rather than meet at an edge computed two ways.
constexpr float kFaceHoleInset = 0.0625f;

// In the sprite's own coordinates. For a side of 100, an inset of 0.05 gives a 90 by 90 square at
// (5, 5), and 0.0625 one of 87.5 at (6.25, 6.25), an overlap of 1.25 on each side.
engine::Rect insetSquare(const engine::Size& side, float inset)
{
    return engine::Rect(inset * side.width, inset * side.height, (1 - 2 * inset) * side.width,
        (1 - 2 * inset) * side.height);
}

} // namespace

// As a child of the face, the middle follows its position and scale unaided. It starts hidden;
// leavePlateUnderFace() shows and colours it before a draw.
void SkinTilvan::createFaceMiddle()
{
    if (faceSprite == nullptr)
        return;
    const engine::Rect middle = insetSquare(faceSprite->getContentSize(), kFaceMiddleInset);
    faceMiddle = RectangleSprite::create(middle.size);
    if (faceMiddle == nullptr)
        return;
    faceMiddle->setAnchorPoint(engine::Vec2(0, 0));
    faceMiddle->setPosition(middle.origin);
    faceMiddle->setVisible(false);
    faceSprite->addChild(faceMiddle);
}

// A tile's face would otherwise be two full layers blended, the plate and the face, each
// filtered from the sheet. While the face is shown whole and opaque, its middle is drawn as a
// plain rectangle of its colour, unblended, and the face's texture only around it; and while
// the face also lies over the plate at its size and place, the plate, which never shows under
// an opaque face, is drawn only around the middle too. Anything else draws both whole.
void SkinTilvan::leavePlateUnderFace()
{
    // All of these must hold before the rectangle may replace the texture. A translucent face has
    // to blend with what is behind it, and one that passes its colour to children would tint the
    // middle twice, as that already gets the effective colour.
    const bool faceWhole = faceSprite != nullptr && faceMiddle != nullptr && faceSprite->isVisible() &&
                           faceSprite->getEffectiveOpacity() == 255 && !faceSprite->propagatesColor() &&
                           faceSprite->getBlendFunc() == engine::BlendFunc::ALPHA_PREMULTIPLIED;
    if (faceMiddle != nullptr) {
        faceMiddle->setVisible(faceWhole);
        if (faceWhole)
            faceMiddle->setColor(faceSprite->getEffectiveColor());
    }
    if (faceSprite != nullptr)
        faceSprite->setHole(faceWhole ? insetSquare(faceSprite->getContentSize(), kFaceHoleInset) : engine::Rect());
    if (plateSprite == nullptr)
        return;
    const bool covered = faceWhole && faceSprite->getParent() == plateSprite->getParent() &&
                         samePlace(faceSprite, plateSprite) && faceSprite->getBlendFunc() == plateSprite->getBlendFunc();
    // The plate's hole ends where the middle does. The face's hole is smaller, so its texture
    // still covers that edge.
    plateSprite->setHole(covered ? insetSquare(plateSprite->getContentSize(), kFaceMiddleInset) : engine::Rect());
}

void SkinTilvan::createSelectionOutline()
{
    selectionOutlineSprite = frameSprite(specialType == 1 ? "tileOutlineFull.png" : "tileMoveOutline.png");
    const Color3B outline = tileType == TileType::empty ? getScaledTileColor(TileType::empty, 1.5f) : color;
    styleSprite(selectionOutlineSprite, baseScale, outline, false, 255);
    add(this, selectionOutlineSprite);
}

void SkinTilvan::createTimersAndCover(const Art& art)
{
    shrinkTimer.setDuration(0.25f);
    shrinkTimer.finish();
    popTimer.setPopIn(0.5f, 0.35f);
    popTimer.finish();
    pulseTimer.setDuration(0.35f);
    pulseTimer.finish();
    if (art.cover) {
        coverSprite = frameSprite("tileBackground.png");
        styleSprite(coverSprite, baseScale, color, false, 255);
        add(this, coverSprite);
    }
    appearTimer.setDuration(0.125f);
    appearTimer.finish();
}

// Slots 0 to 3 hold the digit of the same value and the last slot the one-way blocked mark;
// showDigit() relies on this. Positions count from the tile's centre: a 100 by 100 tile gives m =
// 20 and the point (34.4, -34.4), at the lower right.
void SkinTilvan::createCountDigits()
{
    static const char* const names[] = {"num0.png", "num1.png", "num2.png", "num3.png", "numE.png"};
    const float w = tileSize.width;
    const float h = tileSize.height;
    const float m = 0.2f * w;
    // One slot per name, empty where the frame is missing, so no other digit takes its place.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Sprite* digit = frameSprite(names[i]);
        numberDigits.push_back(digit);
        if (digit == nullptr)
            continue;
        digit->setVisible(false);
        digit->setPosition(Vec2(w / 2 - 0.78f * m, -h / 2 + 0.78f * m));
        const float contentHeight = digit->getContentSize().height;
        // Fits the digit to height m: 40 high with m = 20 gives 0.5. A zero height must not be
        // divided by.
        digitScale = contentHeight > 0.0f ? m / contentHeight : 1.0f;
        digit->setScale(digitScale);
        // Matches the label's tint in refreshState(): 2 and 3 take the tile's colour, while 0, 1
        // and the blocked mark take the foreground.
        digit->setColor(i == 2 || i == 3 ? color : getForegroundColor());
    }
}

void SkinTilvan::addCountDigits()
{
    for (Sprite* digit : numberDigits)
        add(this, digit);
}

void SkinTilvan::setOutlineVisible(bool visible)
{
    show(selectionOutlineSprite, visible);
}

// The face's middle needs no tint here, as leavePlateUnderFace() copies the face's colour on the
// next visit.
void SkinTilvan::applyPrimaryColor()
{
    tint(faceSprite, color);
    tint(shapeBackgroundSprite, color);
    tint(breakingSprite, color);
}

void SkinTilvan::applySecondaryColor()
{
    tint(faceSprite, pressedColor);
    tint(shapeBackgroundSprite, pressedColor);
    tint(breakingSprite, pressedColor);
}

// When the count is animated, the tile-coloured flash covers the marks and update() shrinks it
// away. Direction 0 shows the row sprite, 1 the column sprite; any other direction, or dotsOnly,
// shows the dots.
void SkinTilvan::showBlockedState(bool dotsOnly)
{
    if (animateNumber) {
        shrinkTimer.reset();
        show(flashSprite, true);
    }
    show(blockedDotsSprite, false);
    show(blockedRowSprite, false);
    show(blockedColumnSprite, false);
    if (!dotsOnly && blockedDirection == 0)
        show(blockedRowSprite, true);
    else if (!dotsOnly && blockedDirection == 1)
        show(blockedColumnSprite, true);
    else
        show(blockedDotsSprite, true);
    tint(numberLabel, getForegroundColor());
    show(outlineSprite, false);
    showGlyph(true);
    show(dashedOutlineSprite, false);
    if (dashedOutlineSprite != nullptr)
        dashedOutlineSprite->setOpacity(63);
}

// Swaps the shape for the blocked fill only if the art has one; without it the shape must stay
// visible, so nothing changes.
void SkinTilvan::showGlyph(bool blocked)
{
    if (blockedFillSprite == nullptr)
        return;
    show(blockedFillSprite, blocked);
    show(shapeSprite, !blocked);
}

// Tests clearing first, so it wins over any count. Otherwise 1 gets the dashed outline at 191, 0
// the blocked look with its direction, -1 the dots unless specialType is 1, and the rest, such as
// 3, the solid outline.
void SkinTilvan::refreshState()
{
    const auto hideMarks = [this] {
        show(blockedDotsSprite, false);
        show(blockedRowSprite, false);
        show(blockedColumnSprite, false);
    };
    if (clearing) {
        hideMarks();
        tint(numberLabel, color);
        show(outlineSprite, true);
        show(dashedOutlineSprite, false);
    } else if (number == 1) {
        hideMarks();
        tint(numberLabel, getForegroundColor());
        showGlyph(false);
        show(outlineSprite, false);
        show(dashedOutlineSprite, true);
        if (dashedOutlineSprite != nullptr)
            dashedOutlineSprite->setOpacity(191);
    } else if (number == 0) {
        showBlockedState(false);
    } else if (number == -1 && specialType != 1) {
        showBlockedState(true);
    } else {
        hideMarks();
        tint(numberLabel, color);
        showGlyph(false);
        show(outlineSprite, true);
        show(dashedOutlineSprite, false);
    }
    if (animateNumber && numberChange != 0)
        popTimer.reset();
    showDigit();
    // Cleared last, after the flash and the pop have read it, so a later refresh without a new
    // change does not replay them.
    animateNumber = false;
}

// A count of 0 with a blocked direction uses the last slot and the text "!". Otherwise 2 uses slot
// 2, -1 counts as 0, and 7 has no slot, so no digit shows.
void SkinTilvan::showDigit()
{
    for (Sprite* digit : numberDigits)
        show(digit, false);
    const bool blockedOneWay = number == 0 && blockedDirection != -1;
    if (!hideNumber && !numberDigits.empty()) {
        const std::size_t index = blockedOneWay ? numberDigits.size() - 1 : static_cast<std::size_t>(std::max(number, 0));
        if (index < numberDigits.size())
            show(numberDigits[index], true);
    }
    if (numberLabel != nullptr)
        numberLabel->setString(blockedOneWay ? "!" : std::to_string(std::max(number, 0)));
}

void SkinTilvan::scaleGlyph(float factor)
{
    rescale(dashedOutlineSprite, baseScale * factor);
    rescale(outlineSprite, baseScale * factor);
    rescale(shapeSprite, baseScale * factor);
}

// Scales are worked out from the stored resting scales, not the current ones, so they cannot
// drift. The pulse comes after the pop and so decides the glyph's size when both run.
void SkinTilvan::update(float dt)
{
    if (!shrinkTimer.isDone()) {
        shrinkTimer.update(dt);
        rescale(flashSprite,
                (1.0f - easeInQuad(shrinkTimer.elapsed, 0.0f, 1.0f, shrinkTimer.duration)) * baseScale * 0.95f);
        if (shrinkTimer.isDone())
            show(flashSprite, false);
    }
    if (!popTimer.isDone() && !clearing) {
        popTimer.update(dt);
        // A timer value of 0 gives a quarter of the size, 0.5 gives 0.625 and 1 the full size. The
        // glyph joins in only when the count has dropped to 0 or below.
        const float f = 0.25f + 0.75f * popTimer.getValue();
        if (number <= 0 && numberChange < 0)
            scaleGlyph(f);
        rescale(numberLabel, labelScale * f);
        for (Sprite* digit : numberDigits)
            rescale(digit, digitScale * f);
    }
    if (!pulseTimer.isDone()) {
        pulseTimer.update(dt);
        const float e = easeInOutQuadUnit(pulseTimer.getProgress());
        // Direction 1 takes the glyph from full size down to 0.6, and -1 takes it back up.
        const float f = pulseDirection >= 0 ? 1.0f - e : e;
        rescale(outlineSprite, baseScale * (0.6f + 0.4f * f));
        rescale(shapeSprite, baseScale * (0.6f + 0.4f * f));
        rescale(dashedOutlineSprite, baseScale * (0.6f + 0.4f * f));
        if (pulseTimer.isDone()) {
            // Flipping the direction and restarting the timer keeps the pulse going until
            // stopPulse().
            pulseDirection = -pulseDirection;
            pulseTimer.reset();
        }
    }
    if (!appearTimer.isDone()) {
        appearTimer.update(dt);
        rescale(coverSprite, baseScale * (1.0f - appearTimer.getProgress()));
        if (appearTimer.isDone())
            show(coverSprite, false);
    }
}

void SkinTilvan::startPulse()
{
    pulseTimer.reset();
}

// update() leaves the glyph alone once the timer is finished, so its size in mid-pulse must be put
// back here.
void SkinTilvan::stopPulse()
{
    pulseTimer.finish();
    scaleGlyph(1.0f);
}

bool SkinTilvan::isPulsing() const
{
    return !pulseTimer.isDone();
}

void SkinTilvan::startAppear()
{
    if (coverSprite != nullptr)
        appearTimer.reset();
}

// Returns a node for the caller to attach, left empty for directions outside 1 to 4. 1 is the left
// edge, 2 the right, 3 the top and 4 the bottom. Lengths come from the width alone, so tiles are
// taken as square.
engine::Node* SkinTilvan::createTearLine(std::int32_t direction)
{
    engine::Node* connector = engine::Node::create();
    const float w = tileSize.width;
    const float h = tileSize.height;
    const float i = inset;
    const bool sideways = direction == 1 || direction == 2;
    if (!sideways && direction != 3 && direction != 4)
        return connector;
    const float edge = direction == 1 ? -w / 2 : direction == 2 ? w / 2 : direction == 3 ? h / 2 : -h / 2;
    const float length = (w - 2 * i) * 0.706f;
    // The strip reaches inset to either side of the edge. With w = 100 and an inset of 5 it is 10
    // by 63.54, running from y = 45 down to -18.54 on a side edge, or from x = -45 to 18.54 on the
    // top or bottom, short of the corner with the digits.
    RectangleSprite* gap = RectangleSprite::create(sideways ? engine::Size(2 * i, length) : engine::Size(length, 2 * i));
    if (gap != nullptr) {
        gap->setAnchorPoint(sideways ? Vec2(0.5f, 1.0f) : Vec2(0.0f, 0.5f));
        gap->setColor(color);
        gap->setPosition(sideways ? Vec2(edge, w / 2 - i) : Vec2(i - w / 2, edge));
        connector->addChild(gap);
    }
    if (Sprite* line = frameSprite("tear-line-cutout.png")) {
        line->setScale(baseScale);
        line->setColor(getSecondForegroundColor());
        line->setOpacity(127);
        line->setAnchorPoint(Vec2(0.5f, 0.5f));
        line->setRotation(sideways ? 180.0f : 90.0f);
        line->setPosition(sideways ? Vec2(edge, 0.0f) : Vec2(0.0f, edge));
        connector->addChild(line);
    }
    return connector;
}
