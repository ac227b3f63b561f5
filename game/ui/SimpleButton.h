// The game's image button: a normal picture, a pressed picture (or a tinted, faded normal one),
// the press, release and cancel sounds, and the owner's callbacks. Real touches come through the
// director's first dispatcher, controller-made ones (fakeTouch set) through the second.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class SimpleButton : public engine::Node {
public:
    using Callback = std::function<void(SimpleButton*)>;

    static SimpleButton* create(const engine::Size& buttonSize, const engine::Size& touchSize, const char* normalImage,
                                const char* pressedImage, int touchPriority, bool swallowTouches, Callback onPress,
                                Callback onRelease, bool soundsEnabled);

    ~SimpleButton() override;

    using engine::Node::init;
    // The image names are kept, not copied: they must outlive createSprites (string literals).
    bool init(const engine::Size& buttonSize, const engine::Size& touchSize, const char* normalImage,
              const char* pressedImage, int touchPriority, bool swallowTouches, Callback onPress, Callback onRelease,
              bool soundsEnabled);
    // Ready-made pictures; the pressed one is added as the caller prepared it.
    bool initWithNodes(const engine::Size& buttonSize, const engine::Size& touchSize, engine::Node* normalNode,
                       engine::Node* pressedNode, int touchPriority, bool swallowTouches, Callback onPress,
                       Callback onRelease, bool soundsEnabled);

    virtual void createSprites();
    void addEvents();

    void press(bool fakeTouch);
    void release(bool fakeTouch);
    using engine::Node::release;  // the reference count's release stays reachable beside the button's
    void onTouchMoved(bool fakeTouch, engine::Vec2 location);
    void cancel();

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isPressed() const { return pressed; }
    bool isCancelled() const { return cancelled; }
    void setColor(const engine::Color3B& color) override;
    void setAlpha(float alpha);
    float getAlpha() const { return normalAlpha; }
    void setPressedTint(const engine::Color3B& color, float alpha);
    // In world points, centred on the bounding box; empty without a parent.
    bool isInTouchRect(engine::Vec2 location) const;

    engine::Node* getNormalNode() const { return normalNode; }
    engine::Node* getPressedNode() const { return pressedNode; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener; }

    Callback onCancel;

protected:
    void storeSettings(const engine::Size& buttonSize, const engine::Size& touchSize, int touchPriority,
                       bool swallowTouches, Callback onPress, Callback onRelease, bool soundsEnabled);
    void showLook(bool held);

    bool soundsEnabled = true;
    bool enabled = true;
    bool lastTouchFake = false;
    bool pressed = false;
    bool cancelled = false;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    int touchPriority = 30;
    bool swallowTouches = false;
    engine::Size buttonSize;
    const char* normalImage = nullptr;
    const char* pressedImage = nullptr;
    engine::Node* normalNode = nullptr;
    engine::Node* pressedNode = nullptr;
    Callback onPress;
    Callback onRelease;
    engine::Color3B normalColor = engine::Color3B::WHITE;
    float normalAlpha = 1.0f;
    bool tintPressed = false;
    engine::Color3B pressedColor = engine::Color3B::WHITE;
    float pressedAlpha = 1.0f;
    engine::Size touchSize;
};
