#include "game/ui/RoundedToggleButton.h"

#include <utility>

#include "engine/content/Sprite.h"

RoundedToggleButton::~RoundedToggleButton() = default;

bool RoundedToggleButton::init(const engine::Size& size, const std::string& labelTextIn,
                               const std::string& iconNameIn, const std::string& onImage, const std::string& offImage,
                               engine::Color3B accent, engine::Color3B content, float sizeUnitIn,
                               engine::Color3B pressedContent, engine::Color3B switchColorIn, int touchPriorityIn,
                               bool swallowTouchesIn, Callback onPressIn, Callback onReleaseIn)
{
    if (!RoundedButton::init(size, labelTextIn, iconNameIn, accent, content, pressedContent, touchPriorityIn,
                             sizeUnitIn, swallowTouchesIn, std::move(onPressIn), std::move(onReleaseIn)))
        return false;
    switchColor = switchColorIn;
    const float w = size.width;
    const float h = size.height;
    // The switch art is drawn for the icons' canvas, so the icon's height sets the scale.
    const engine::Vec2 place = isRightToLeft() ? engine::Vec2(h * 0.5f, h * 0.5f) : engine::Vec2(w - h * 0.5f, h * 0.5f);
    auto make = [&](const std::string& file) -> engine::Sprite* {
        engine::Sprite* sprite = engine::Sprite::createWithFile(file);
        if (sprite == nullptr)
            return nullptr;
        const float canvas = icon != nullptr ? icon->getContentSize().height : sprite->getContentSize().height;
        if (canvas > 0)
            sprite->setScale(h / canvas);
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(place);
        sprite->setColor(switchColor);
        addChild(sprite);
        return sprite;
    };
    onSprite = make(onImage);
    offSprite = make(offImage);
    setOn(false);
    return true;
}

void RoundedToggleButton::setOn(bool on)
{
    if (onSprite != nullptr)
        onSprite->setVisible(on);
    if (offSprite != nullptr)
        offSprite->setVisible(!on);
}

bool RoundedToggleButton::isOn() const
{
    return onSprite != nullptr ? onSprite->isVisible() : offSprite != nullptr && !offSprite->isVisible();
}

void RoundedToggleButton::tintSwitch(const engine::Color3B& color)
{
    for (engine::Sprite* each : {onSprite, offSprite})
        if (each != nullptr)
            each->setColor(color);
}

void RoundedToggleButton::press(bool fakeTouch)
{
    RoundedButton::press(fakeTouch);
    tintSwitch(accentColor);
}

void RoundedToggleButton::cancelPress()
{
    RoundedButton::cancelPress();
    tintSwitch(switchColor);
}

void RoundedToggleButton::onTouchMoved(bool, engine::Vec2)
{
    if (cancelled)
        tintSwitch(switchColor);
}

void RoundedToggleButton::release(bool fakeTouch, engine::Vec2 location)
{
    if (!cancelled && isInside(location))
        setOn(!isOn());
    tintSwitch(switchColor);
    RoundedButton::release(fakeTouch, location);
}

// The switch is drawn across a square of the button's height at the far end, as wide as the
// square the icon stands in at the near end: the label's room stops before that square, so
// a long word never runs into the switch.
float RoundedToggleButton::getLabelSpace() const
{
    return labelSpace - buttonSize.height;
}
