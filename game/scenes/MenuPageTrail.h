#pragma once

#include <vector>

class MenuScene;
class PopUpManager;

// Where a player is in the menu: the mode card its pager shows, and the pages open over it,
// bottom first, each with the card its carousel shows. A menu built anew for another window
// size turns to that card and opens the pages again through the calls their rows make, so a
// resize leaves the player where they were instead of on the bare menu's first card.
class MenuPageTrail {
public:
    enum class Page { mainMenu, options, skins, credits, languages, saveSlots };
    struct Step {
        Page page;
        // The carousel's current page; 0 for a page that is no carousel.
        int card = 0;
    };

    // Ends below the first pop-up that is leaving or that no row of the page under it opens (a
    // notice, a question half-way through an action): that one and all above it close.
    static MenuPageTrail record(const MenuScene& menu);
    // On a menu with no pop-up open: the pager turns to its card, the pages open in order, each
    // on its card, and all rest at once, without their slides and sounds. A page that cannot be
    // built ends the trail.
    void reopen(MenuScene& menu) const;

    const std::vector<Step>& getSteps() const { return steps; }
    int getModeCard() const { return modeCard; }

private:
    static std::vector<Step> recordPages(const PopUpManager& manager);

    // The mode pager's current page; none without a pager.
    int modeCard = -1;
    std::vector<Step> steps;
};
