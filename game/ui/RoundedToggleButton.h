// A RoundedButton with an on/off switch at the far end. The state is which switch picture is
// shown; moving out does not cancel a toggle's press, so only a release inside flips it.
#pragma once

#include "game/ui/RoundedButton.h"

class RoundedToggleButton : public RoundedButton {
public:
    ~RoundedToggleButton() override;

    bool init(const engine::Size& size, const std::string& labelText, const std::string& iconName,
              const std::string& onImage, const std::string& offImage, engine::Color3B accent,
              engine::Color3B content, float sizeUnit, engine::Color3B pressedContent, engine::Color3B switchColor,
              int touchPriority, bool swallowTouches, Callback onPress, Callback onRelease);
    using RoundedButton::init;

    void cancelPress() override;
    void press(bool fakeTouch) override;
    void onTouchMoved(bool fakeTouch, engine::Vec2 location) override;
    void release(bool fakeTouch, engine::Vec2 location) override;
    using RoundedButton::release;
    float getLabelSpace() const override;

    // Plays nothing and calls nothing: owners resynchronise the switch with the setting.
    void setOn(bool on);
    bool isOn() const;
    engine::Sprite* getOnSprite() const { return onSprite; }
    engine::Sprite* getOffSprite() const { return offSprite; }

private:
    void tintSwitch(const engine::Color3B& color);

    engine::Sprite* onSprite = nullptr;
    engine::Sprite* offSprite = nullptr;
    engine::Color3B switchColor{0, 0, 0};
};
