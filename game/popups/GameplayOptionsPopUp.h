#pragma once

#include <functional>

#include "game/ui/BasicPopUp.h"

// The gameplay page of the options carousel: switches for the status bar, haptics (phones
// only) and the sound effects. The carousel holds two copies of this page, so every change is
// announced as an event and each copy sets its switches from the settings themselves.
class GameplayOptionsPopUp : public BasicPopUp {
public:
    static const char* const statusBarChangedEvent;
    static const char* const hapticsChangedEvent;
    static const char* const sfxChangedEvent;

    // onSfxToggle must flip the sound effects; false (nothing built) when the panel fails.
    bool init(SkinType skin, std::function<void()> onSfxToggle);
    using BasicPopUp::init;

private:
    void addStatusBarSwitch();
    void addHapticsSwitch();
    void addSfxSwitch(std::function<void()> onSfxToggle);
    // The switch follows the setting whenever the event is dispatched.
    void followSetting(RoundedToggleButton* toggle, const char* eventName, std::function<bool()> setting);
};
