#pragma once

#include <functional>
#include <string>

#include "game/popups/BasicPopUp.h"

// The scenes' menu: a titled panel of up to four rows, top first. While it is the active pop-up
// it asks for the Game Center access point, and an invisible focus target lets a controller
// reach the access point.
class MenuPopUp : public BasicPopUp {
public:
    struct Row {
        std::string label;
        std::string icon;
        std::function<void()> action;
    };

    ~MenuPopUp() override;

    // Rows top first; a row with an empty label is left out and the rest close the gap.
    bool initWithRows(SkinType skin, const std::string& title, Row row1, Row row2, Row row3, Row row4);
    // The in-game menu: home, options, skins and restart with their texts and icons.
    bool init(SkinType skin, std::function<void()> onHome, std::function<void()> onOptions,
              std::function<void()> onSkins, std::function<void()> onRestart);
    using BasicPopUp::init;

    void setActive(bool active) override;

    // The tutorial's menu asks for no access point.
    void setHideAccessPoint(bool hide) { hideAccessPoint = hide; }
    bool isAccessPointHidden() const { return hideAccessPoint; }

private:
    bool hideAccessPoint = false;
};
