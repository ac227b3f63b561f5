/*
 * Runs a picture button from touch to callback. Either init path stores the settings, attaches the
 * normal and held nodes and then registers a touch listener, which the destructor removes. A touch
 * that begins inside the touch area goes to press, and its end goes to release, which fires
 * onRelease unless the cancelled flag is set. Sliding off or a cancelled touch sets that flag
 * before going through the same release, so the normal look comes back without the action.
 */
#include "game/ui/SimpleButton.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "game/ui/PopUp.h"
#include "game/ui/UISound.h"

namespace {

std::uint8_t opacityOf(float alpha)
{
    // The product is truncated, then clamped: 0.5 gives 127, 1.2 gives 306 and so 255, and a
    // negative alpha gives 0.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
}

}  // namespace

SimpleButton* SimpleButton::create(const engine::Size& buttonSize, const engine::Size& touchSize,
                                   const char* normalImage, const char* pressedImage, int touchPriority,
                                   bool swallowTouches, Callback onPress, Callback onRelease, bool soundsEnabled)
{
    auto* button = new (std::nothrow) SimpleButton();
    if (button == nullptr)
        return nullptr;
    if (!button->init(buttonSize, touchSize, normalImage, pressedImage, touchPriority, swallowTouches,
                      std::move(onPress), std::move(onRelease), soundsEnabled)) {
        // Not yet autoreleased, the button is deleted directly. init fails only before addEvents,
        // so no listener is left holding it.
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

SimpleButton::~SimpleButton()
{
    // The listener's callbacks capture this, so it must leave the dispatchers before the button is
    // gone.
    if (touchListener != nullptr)
        engine::Director::getInstance()->removeListenerFromBothDispatchers(touchListener);
}

void SimpleButton::storeSettings(const engine::Size& buttonSizeIn, const engine::Size& touchSizeIn,
                                 int touchPriorityIn, bool swallowTouchesIn, Callback onPressIn, Callback onReleaseIn,
                                 bool soundsEnabledIn)
{
    buttonSize = buttonSizeIn;
    onPress = std::move(onPressIn);
    onRelease = std::move(onReleaseIn);
    soundsEnabled = soundsEnabledIn;
    touchPriority = touchPriorityIn;
    swallowTouches = swallowTouchesIn;
    // The content size has to be set before any node is attached: initWithNodes places the normal
    // node by getAnchorInPoints, which depends on it. touchSize affects only the hit test.
    setContentSize(buttonSize);
    touchSize = touchSizeIn;
}

bool SimpleButton::init(const engine::Size& buttonSizeIn, const engine::Size& touchSizeIn, const char* normalImageIn,
                        const char* pressedImageIn, int touchPriorityIn, bool swallowTouchesIn, Callback onPressIn,
                        Callback onReleaseIn, bool soundsEnabledIn)
{
    if (!engine::Node::init())
        return false;
    normalImage = normalImageIn;
    pressedImage = pressedImageIn;
    storeSettings(buttonSizeIn, touchSizeIn, touchPriorityIn, swallowTouchesIn, std::move(onPressIn),
                  std::move(onReleaseIn), soundsEnabledIn);
    createSprites();
    addEvents();
    return true;
}

bool SimpleButton::initWithNodes(const engine::Size& buttonSizeIn, const engine::Size& touchSizeIn,
                                 engine::Node* normal, engine::Node* held, int touchPriorityIn, bool swallowTouchesIn,
                                 Callback onPressIn, Callback onReleaseIn, bool soundsEnabledIn)
{
    if (!engine::Node::init())
        return false;
    storeSettings(buttonSizeIn, touchSizeIn, touchPriorityIn, swallowTouchesIn, std::move(onPressIn),
                  std::move(onReleaseIn), soundsEnabledIn);
    if (normal != nullptr) {
        normal->setPosition(getAnchorInPoints());
        addChild(normal);
        normalNode = normal;
    }
    if (held != nullptr) {
        // Unlike the normal node, this one keeps the position it comes with, and its visibility
        // too until showLook first runs.
        addChild(held);
        pressedNode = held;
    }
    addEvents();
    return true;
}

void SimpleButton::createSprites()
{
    const float width = buttonSize.width;
    auto make = [&](const char* file, bool hidden) -> engine::Node* {
        if (file == nullptr)
            return nullptr;
        engine::Sprite* sprite = engine::Sprite::createWithFile(file);
        if (sprite == nullptr)
            return nullptr;
        // Both pictures lie on the same spot, so the held one starts hidden and showLook reveals
        // it.
        if (hidden)
            sprite->setVisible(false);
        const float contentWidth = sprite->getContentSize().width;
        // Only the width sets the scale, and the height follows in proportion: a picture 96 wide
        // on a button 48 wide is scaled by 0.5. A zero width would divide by zero, so it keeps its
        // scale.
        if (contentWidth > 0)
            sprite->setScale(width / contentWidth);
        sprite->setPosition(width * 0.5f, width * 0.5f);
        addChild(sprite);
        return sprite;
    };
    normalNode = make(normalImage, false);
    pressedNode = make(pressedImage, true);
}

void SimpleButton::addEvents()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(swallowTouches);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // Returning false gives up the whole touch, so no move or end follows. enabled is not
        // tested here: a disabled button still claims the touch, and press then does nothing with
        // it.
        if (!isInTouchRect(touch->getLocation()) || !PopUp::takesPressAt(this))
            return false;
        press(touch->isFakeTouch());
        return true;
    };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        onTouchMoved(touch->isFakeTouch(), touch->getLocation());
    };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { release(touch->isFakeTouch()); };
    touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { cancel(); };
    engine::Director::getInstance()->addListenerToBothDispatchers(touchListener, touchPriority);
}

bool SimpleButton::isInTouchRect(engine::Vec2 location) const
{
    const engine::Node* parent = getParent();
    if (parent == nullptr)
        return false;
    const engine::Rect box = getBoundingBox();
    const engine::Vec2 origin = parent->localToWorld(box.origin);
    // The touch area shares the box's centre and may be larger or smaller. A 40 by 40 box at (100,
    // 100) with a 60 by 60 touch size gives an area from (90, 90) to (150, 150).
    const engine::Rect area(origin.x + (box.size.width - touchSize.width) * 0.5f,
                            origin.y + (box.size.height - touchSize.height) * 0.5f, touchSize.width,
                            touchSize.height);
    return area.containsPoint(location);
}

void SimpleButton::showLook(bool held)
{
    const engine::Color3B& color = held ? pressedColor : normalColor;
    const std::uint8_t opacity = opacityOf(held ? pressedAlpha : normalAlpha);
    if (normalNode != nullptr) {
        // With a pressed tint the normal node stays visible and is recoloured; without one it is
        // swapped for the held node. The held node's visibility follows the press in both modes.
        if (tintPressed) {
            normalNode->setColor(color);
            normalNode->setOpacity(opacity);
        } else {
            normalNode->setVisible(!held);
        }
    }
    if (pressedNode != nullptr) {
        pressedNode->setVisible(held);
        if (tintPressed) {
            pressedNode->setColor(color);
            pressedNode->setOpacity(opacity);
        }
    }
}

void SimpleButton::press(bool fakeTouch)
{
    if (!enabled)
        return;
    lastTouchFake = fakeTouch;
    pressed = true;
    // Cleared on every press, or an earlier cancel would keep this touch from firing onRelease.
    cancelled = false;
    if (soundsEnabled)
        UISound::playPress(fakeTouch);
    showLook(true);
    if (onPress)
        onPress(this);
}

void SimpleButton::release(bool fakeTouch)
{
    if (!enabled)
        return;
    lastTouchFake = fakeTouch;
    pressed = false;
    showLook(false);
    // No location is checked here, because onTouchMoved has already set cancelled if the touch
    // left the area.
    if (!onRelease || cancelled)
        return;
    // The normal look is back before the callback runs. soundsEnabled is read after it, so the
    // callback must not destroy the button on the spot.
    onRelease(this);
    if (soundsEnabled)
        UISound::playRelease(fakeTouch);
}

void SimpleButton::onTouchMoved(bool fakeTouch, engine::Vec2 location)
{
    if (!enabled)
        return;
    lastTouchFake = fakeTouch;
    if (isInTouchRect(location))
        return;
    if (!cancelled)
        UISound::play(UISound::kButtonCancelled);
    // Set before release, which would otherwise fire onRelease. Sliding back in does not revive
    // the press, and the release at the touch's end stops at the same flag.
    cancelled = true;
    release(fakeTouch);
}

void SimpleButton::cancel()
{
    // After a slide-off the flag is already set, so neither the sound nor onCancel follows. A
    // slide-off by itself does not call onCancel.
    if (!cancelled) {
        UISound::play(UISound::kButtonCancelled);
        if (onCancel)
            onCancel(this);
    }
    cancelled = true;
    // A cancel carries no touch details, so the kind last seen is passed on.
    release(lastTouchFake);
}

void SimpleButton::setColor(const engine::Color3B& color)
{
    // Kept as well as applied, so that with a pressed tint showLook can return to it after a
    // press.
    normalColor = color;
    if (normalNode != nullptr)
        normalNode->setColor(color);
    if (pressedNode != nullptr)
        pressedNode->setColor(color);
}

void SimpleButton::setAlpha(float alpha)
{
    normalAlpha = alpha;
    const std::uint8_t opacity = opacityOf(alpha);
    if (normalNode != nullptr)
        normalNode->setOpacity(opacity);
    if (pressedNode != nullptr)
        pressedNode->setOpacity(opacity);
}

void SimpleButton::setPressedTint(const engine::Color3B& color, float alpha)
{
    // Switches showLook to recolouring from its next call on; nothing changes on screen until
    // then.
    tintPressed = true;
    pressedColor = color;
    pressedAlpha = alpha;
}
