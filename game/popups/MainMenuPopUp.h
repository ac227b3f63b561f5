#pragma once

#include <functional>

#include "game/ui/BasicPopUp.h"

// The main menu's panel, opened by the menu scene's corner button: skins, options, on a tablet
// the screen orientation (asked before it turns), and the tutorial. While it is the active
// pop-up it asks for the Game Center access point and carries the off-screen focus target a
// controller reaches it by.
class MainMenuPopUp : public BasicPopUp {
public:
    ~MainMenuPopUp() override;

    // Of the six actions only the third (tutorial), fourth (options) and fifth (skins) are
    // rows; the others are accepted for the manager's calling convention and never run.
    bool init(SkinType skin, std::function<void()> first, std::function<void()> second, std::function<void()> third,
              std::function<void()> fourth, std::function<void()> fifth, std::function<void()> sixth);
    using BasicPopUp::init;

    void setActive(bool active) override;

    // The tutorial row's accent: tile 2 for the skins whose tile 2 is their accent, else tile 0.
    static int tutorialAccentTile(SkinType skin);

private:
    void confirmOrientation(const std::string& question);
};
