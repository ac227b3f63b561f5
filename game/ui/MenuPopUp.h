#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/ui/BasicPopUp.h"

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

    // The tutorial's menu asks for no access point and has no focus target for one; set
    // before the rows are made.
    void setHideAccessPoint(bool hide) { hideAccessPoint = hide; }
    bool isAccessPointHidden() const { return hideAccessPoint; }

protected:
    // Rows bottom first, each with the skin tile colour (0 to 3) of its accent; a row with an
    // empty label is left out. The panel, the access point's focus target (unless hidden)
    // and the title.
    bool initMenu(SkinType skin, const std::string& title, std::initializer_list<std::pair<Row*, int>> bottomFirst);
    // The home row's accent: the circle colour where the square's would clash with the panel.
    static int homeRowTile(SkinType skin);

private:
    bool hideAccessPoint = false;
};
