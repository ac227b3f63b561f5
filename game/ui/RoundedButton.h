// The text button of menus and pop-ups: a two-tone rounded panel, an icon at one end and the
// label beside it. Held, the text and icon dim and recolour and the panel's colours swap. Its
// hit area is its own box and a release counts only where the touch ended inside it.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}
class RoundedRectangleSprite;

class RoundedButton : public engine::Node {
public:
    using Callback = std::function<void()>;

    ~RoundedButton() override;
    using engine::Node::init;

    virtual bool init(const engine::Size& size, const std::string& labelText, const std::string& iconName,
                      engine::Color3B accent, engine::Color3B content, engine::Color3B pressedContent,
                      int touchPriority, float sizeUnit, bool swallowTouches, Callback onPress, Callback onRelease);
    virtual void cancelPress();
    virtual void press(bool fakeTouch);
    virtual void onTouchMoved(bool fakeTouch, engine::Vec2 location);
    virtual void release(bool fakeTouch, engine::Vec2 location);
    using engine::Node::release;  // the reference count's release stays reachable beside the button's
    virtual float getLabelSpace() const { return labelSpace; }

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isCancelled() const { return cancelled; }
    void setLabelText(const std::string& text);
    // In world points; a button without a parent has no hit area.
    bool isInside(engine::Vec2 location) const;

    engine::Label* getLabel() const { return label; }
    engine::Sprite* getIcon() const { return icon; }
    RoundedRectangleSprite* getInnerPanel() const { return innerPanel; }
    RoundedRectangleSprite* getOuterPanel() const { return outerPanel; }
    engine::Color3B getAccentLightColor() const { return accentLightColor; }

    // Each channel × 1.125, at most 255, truncated.
    static engine::Color3B lighten(engine::Color3B color);

protected:
    void addEvents();
    void createContent();
    void layOutRightToLeft();
    // The largest size that fits keeps the words whole; a word that cannot fit even so is
    // broken with a hyphen.
    void fitLabel(float maxWidth, float maxHeight);
    void fitOnCloserLines(float maxWidth, float maxHeight);
    void showLook(bool held);
    static bool isRightToLeft();

    bool enabled = true;
    bool cancelled = false;
    std::string labelText;
    std::string iconName;
    RoundedRectangleSprite* innerPanel = nullptr;
    RoundedRectangleSprite* outerPanel = nullptr;
    engine::Label* label = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Size buttonSize;
    float labelSpace = 0.0f;
    Callback onPress;
    Callback onRelease;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    int touchPriority = 30;
    bool swallowTouches = false;
    engine::Color3B accentColor{0, 0, 0};
    engine::Color3B accentLightColor{0, 0, 0};
    float sizeUnit = 0.0f;
    engine::Color3B contentColor{0, 0, 0};
    engine::Color3B pressedContentColor{0, 0, 0};
};
