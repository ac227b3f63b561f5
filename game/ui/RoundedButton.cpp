#include "game/ui/RoundedButton.h"

#include <algorithm>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/popups/DebugStopwatch.h"
#include "game/ui/LabelFit.h"
#include "game/ui/PopUp.h"
#include "game/ui/UISound.h"
#include "game/visual/RoundedRectangleSprite.h"

namespace {

// Above anything a pop-up adds to its rows.
constexpr int kContentZ = 99999;
constexpr std::uint8_t kHeldOpacity = 127;
// Below this share of its size a label is small beside the rows around it.
constexpr float kReadableShare = 0.8f;
// The share of the face's own line height two lines of a row are set apart: close enough for
// the pair to fit the face at a size near its neighbours', with no letters touching.
constexpr float kCloserLeading = 0.85f;

}  // namespace

RoundedButton::~RoundedButton()
{
    if (touchListener != nullptr)
        engine::Director::getInstance()->removeListenerFromBothDispatchers(touchListener);
}

engine::Color3B RoundedButton::lighten(engine::Color3B color)
{
    auto channel = [](std::uint8_t value) {
        return static_cast<std::uint8_t>(std::min(255.0f, static_cast<float>(value) * 1.125f));
    };
    return {channel(color.r), channel(color.g), channel(color.b)};
}

bool RoundedButton::init(const engine::Size& size, const std::string& labelTextIn, const std::string& iconNameIn,
                         engine::Color3B accent, engine::Color3B content, engine::Color3B pressedContent,
                         int touchPriorityIn, float sizeUnitIn, bool swallowTouchesIn, Callback onPressIn,
                         Callback onReleaseIn)
{
    if (!engine::Node::init())
        return false;
    touchPriority = touchPriorityIn;
    swallowTouches = swallowTouchesIn;
    addEvents();
    buttonSize = size;
    onPress = std::move(onPressIn);
    onRelease = std::move(onReleaseIn);
    setContentSize(size);
    labelText = labelTextIn;
    iconName = iconNameIn;
    accentColor = accent;
    contentColor = content;
    pressedContentColor = pressedContent;
    accentLightColor = lighten(accent);
    sizeUnit = sizeUnitIn;
    createContent();
    return true;
}

void RoundedButton::addEvents()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(swallowTouches);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (!enabled || !isInside(touch->getLocation()) || !PopUp::takesPressAt(this))
            return false;
        press(touch->isFakeTouch());
        return true;
    };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        release(touch->isFakeTouch(), touch->getLocation());
    };
    touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { cancelPress(); };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        onTouchMoved(touch->isFakeTouch(), touch->getLocation());
    };
    engine::Director::getInstance()->addListenerToBothDispatchers(touchListener, touchPriority);
}

bool RoundedButton::isRightToLeft()
{
    return LocManager::getInstance()->getLanguage() == "ar";
}

void RoundedButton::createContent()
{
    const float w = buttonSize.width;
    const float h = buttonSize.height;
    const engine::Vec2 centre(w * 0.5f, h * 0.5f);
    const float unit = LayoutMetrics::getInstance()->gridUnit;

    outerPanel = new RoundedRectangleSprite(buttonSize, 1.5f);
    outerPanel->autorelease();
    outerPanel->setPosition(centre);
    outerPanel->setAnchorPoint({0.5f, 0.5f});
    outerPanel->setColor(accentLightColor);
    addChild(outerPanel);

    innerPanel = new RoundedRectangleSprite(engine::Size(w - sizeUnit, h - sizeUnit), 0.3f);
    innerPanel->autorelease();
    innerPanel->setPosition(centre);
    innerPanel->setAnchorPoint({0.5f, 0.5f});
    innerPanel->setColor(accentColor);
    addChild(innerPanel);

    // A missing icon frame leaves its square empty; the label keeps its place beside it.
    engine::Vec2 iconPosition(h * 0.5f, h * 0.5f);
    icon = engine::Sprite::createWithSpriteFrameName(iconName + ".png");
    if (icon != nullptr) {
        const float iconHeight = icon->getContentSize().height;
        if (iconHeight > 0)
            icon->setScale(0.7f * h / iconHeight);
        icon->setColor(contentColor);
        icon->setAnchorPoint({0.5f, 0.5f});
        icon->setPosition(iconPosition);
        addChild(icon, kContentZ);
    }

    labelSpace = (w - sizeUnit) - h;
    label = LocManager::getInstance()->createLabelWithText(labelText, 0, h * 0.5f);
    if (label == nullptr)
        return;
    addChild(label, kContentZ);
    label->setColor(contentColor);
    label->setMaxLineWidth(getLabelSpace() - 4.0f * unit);
    label->setLineBreakWithoutSpaces(false);
    label->setAnchorPoint({0.0f, 0.5f});
    label->setPosition(iconPosition.x + 0.6f * h, h * 0.5f);
    if (isRightToLeft())
        layOutRightToLeft();
    fitLabel(getLabelSpace() - 4.0f * unit, (h - sizeUnit) - 4.0f * unit);
    fitOnCloserLines(getLabelSpace() - 4.0f * unit, (h - sizeUnit) - 2.0f * unit);
}

// A label the shrink left well below its neighbours' size (a long row beside short ones) reads
// better on two lines set closer, within the face, than on one line at half the size.
void RoundedButton::fitOnCloserLines(float maxWidth, float maxHeight)
{
    const float start = buttonSize.height * 0.5f;
    // A row that shares its width with a switch keeps its one line: its short English words
    // would take two where the Arabic and CJK faces, whose lines cannot be set closer, could
    // not follow, and the same switch would read far larger in one language than in another.
    if (getLabelSpace() < labelSpace || label->getRenderingFontSize() >= kReadableShare * start)
        return;
    if (LabelFit::fitCloserSet(label, start, maxWidth, maxHeight, kCloserLeading))
        LabelFit::centreLetters(label, label->getPositionX(), buttonSize.height * 0.5f);
}

void RoundedButton::layOutRightToLeft()
{
    const float w = buttonSize.width;
    const float h = buttonSize.height;
    const engine::Vec2 iconPosition(w - h * 0.5f, h * 0.5f);
    if (icon != nullptr)
        icon->setPosition(iconPosition);
    label->setAnchorPoint({1.0f, 0.5f});
    label->setAlignment(engine::TextHAlignment::RIGHT, label->getVerticalAlignment());
    label->setPosition(iconPosition.x - 0.6f * h, h * 0.5f);
}

// Timed, because shrinking lays the text out again for every step. A label that fits at its
// size is left alone.
void RoundedButton::fitLabel(float maxWidth, float maxHeight)
{
    DebugStopwatch stopwatch;
    stopwatch.start();
    const int steps = LabelFit::fit(label, maxWidth, maxHeight);
    stopwatch.stop();
    if (steps > 0)
        stopwatch.printElapsed("[SHRINK] TIME:");
}

void RoundedButton::setLabelText(const std::string& text)
{
    if (label != nullptr)
        label->setString(text);
}

bool RoundedButton::isInside(engine::Vec2 location) const
{
    const engine::Node* parent = getParent();
    if (parent == nullptr)
        return false;
    const engine::Rect box = getBoundingBox();
    return engine::Rect(parent->localToWorld(box.origin), box.size).containsPoint(location);
}

void RoundedButton::showLook(bool held)
{
    const engine::Color3B& content = held ? pressedContentColor : contentColor;
    const std::uint8_t opacity = held ? kHeldOpacity : 255;
    for (engine::Node* part : {static_cast<engine::Node*>(label), static_cast<engine::Node*>(icon)}) {
        if (part == nullptr)
            continue;
        part->setColor(content);
        part->setOpacity(opacity);
    }
    outerPanel->setColor(held ? accentColor : accentLightColor);
    innerPanel->setColor(held ? accentLightColor : accentColor);
}

void RoundedButton::press(bool fakeTouch)
{
    if (!enabled)
        return;
    UISound::playPress(fakeTouch);
    cancelled = false;
    if (innerPanel != nullptr)
        showLook(true);
    if (onPress)
        onPress();
}

void RoundedButton::release(bool fakeTouch, engine::Vec2 location)
{
    if (!enabled)
        return;
    if (innerPanel != nullptr)
        showLook(false);
    if (cancelled || !isInside(location) || !onRelease)
        return;
    onRelease();
    UISound::playRelease(fakeTouch);
}

void RoundedButton::onTouchMoved(bool, engine::Vec2 location)
{
    if (!enabled || isInside(location))
        return;
    // Sliding off is the plain button's cancel, whatever a subclass adds to its own.
    RoundedButton::cancelPress();
}

// Pop-ups cancel every row when they lose the top or start being dragged, pressed or not.
void RoundedButton::cancelPress()
{
    if (!cancelled)
        UISound::play(UISound::kButtonCancelled);
    cancelled = true;
    if (innerPanel != nullptr)
        showLook(false);
}
