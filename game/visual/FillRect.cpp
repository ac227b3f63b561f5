/*
 * Builds a progress box from three pictures at one common scale and runs its pop-in and its lit
 * look. init() schedules update(), which first waits out a delay and then scales the outline and
 * the fill by the pop's value; popIn() starts that sequence. The three picture pointers are either
 * all set or all null, so methods that use several of them test just one.
 */
#include "game/visual/FillRect.h"

#include "engine/content/Sprite.h"
#include "engine/platform/Log.h"
#include "game/ui/ClipSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr uint8_t kUnlitOpacity = 51;
constexpr float kPopOvershoot = 0.25f;

}  // namespace

FillRect::FillRect() = default;

FillRect::~FillRect() = default;

bool FillRect::init(SkinType skin, bool square, float height)
{
    if (!engine::Node::init())
        return false;
    // Both looks share one colour, so setLit() shows its change through the outline's opacity and
    // the overlay.
    _litColour = _unlitColour = getSkinBackgroundColor(skin);
    const char* outlineName = square ? "squareOutline.png" : "rectangleOutlineRounded.png";
    const char* fillName = square ? "squareFill.png" : "rectangleFillRounded.png";
    _outline = engine::Sprite::createWithSpriteFrameName(outlineName);
    _fill = engine::Sprite::createWithSpriteFrameName(fillName);
    // The overlay loads the outline's image file: a clip sprite draws files, not sheet frames.
    _progress = ClipSprite::create(outlineName);
    // The height test also keeps a zero out of the division that gives _scale.
    if (_outline == nullptr || _fill == nullptr || _progress == nullptr || !(_outline->getContentSize().height > 0)) {
        engine::printLog("the progress box's pictures (%s, %s) are missing", outlineName, fillName);
        // One picture may have loaded, so all three are cleared to keep the single null tests
        // elsewhere valid.
        _outline = nullptr;
        _fill = nullptr;
        _progress = nullptr;
        return false;
    }
    // An outline 80 high in a box of height 40 gives 0.5, and the width shrinks by the same
    // factor.
    _scale = height / _outline->getContentSize().height;
    _outline->setScale(_scale);
    _fill->setScale(_scale);
    _fill->setVisible(false);
    _fill->setColor(_unlitColour);
    _outline->setColor(_unlitColour);
    _outline->setOpacity(kUnlitOpacity);
    addChild(_fill);
    addChild(_outline);
    _progress->setTexCoordRange(0.98f);
    _progress->setScale(_scale);
    _progress->setColor(_unlitColour);
    _width = _outline->getContentSize().width * _scale;
    _height = height;
    addChild(_progress);
    _progress->setVisible(false);
    _popIn.setPopIn(0.25f, kPopOvershoot);
    // Both timers start as done, so the box rests at full size until popIn() is called.
    _popIn.finish();
    _delay.setDuration(1.0f);
    _delay.finish();
    scheduleUpdate();
    return true;
}

void FillRect::update(float dt)
{
    // The frame that ends the delay returns too, so the pop starts on the next one.
    if (!_delay.isDone()) {
        _delay.update(dt);
        return;
    }
    if (_popIn.isDone() || _outline == nullptr)
        return;
    _popIn.update(dt);
    // The pop's value is relative to the resting scale, so it has to be multiplied by _scale.
    const float scale = _scale * _popIn.getValue();
    _outline->setScale(scale);
    _fill->setScale(scale);
}

const engine::Size& FillRect::getContentSize() const
{
    return _outline != nullptr ? _outline->getContentSize() : engine::Node::getContentSize();
}

void FillRect::setOpacity(uint8_t) {}

float FillRect::popIn(float delay, float duration)
{
    _popIn.setPopIn(duration, kPopOvershoot);
    if (_outline != nullptr) {
        // Hides the box at once, since update() does not touch the scale while the delay runs.
        _outline->setScale(0.0f);
        _fill->setScale(0.0f);
    }
    if (delay > 0.0f) {
        _delay.setDuration(delay);
        _delay.reset();
    }
    _popIn.reset();
    // Leaves out the delay, so a caller timing the whole entrance has to add it.
    return _popIn.getTotalDuration();
}

bool FillRect::isPopInDone() const
{
    return _popIn.isDone();
}

void FillRect::setFillAmount(float fraction)
{
    if (_progress != nullptr)
        _progress->setClipPct(fraction);
}

void FillRect::setLit(bool lit)
{
    if (_outline == nullptr)
        return;
    const engine::Color3B colour = lit ? _litColour : _unlitColour;
    _progress->setVisible(!lit);
    _outline->setColor(colour);
    _fill->setColor(colour);
    _outline->setOpacity(lit ? 255 : kUnlitOpacity);
}

void FillRect::showFill()
{
    if (_fill != nullptr)
        _fill->setVisible(true);
}

void FillRect::hideFill()
{
    if (_fill != nullptr)
        _fill->setVisible(false);
}

engine::Size FillRect::getScaledSize() const
{
    if (_outline == nullptr)
        return engine::Size(0, 0);
    const engine::Size size = _outline->getContentSize();
    // The outline is scaled evenly, so one factor serves both sides. During a pop this is the
    // momentary size, and 0 right after popIn().
    return engine::Size(size.width * _outline->getScaleX(), size.height * _outline->getScaleX());
}
