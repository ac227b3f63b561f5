/*
 * Saves the stack of menu pages as plain steps and plays it back on another menu through the calls
 * that a press makes. Recording walks the pop-ups from the bottom and stops at the first that does
 * not fit openerOf(); reopening takes the steps in the same order and checks after each that the
 * expected page came up. A new kind of page therefore has to be known to pageOf(), openerOf() and
 * open() alike.
 */
#include "game/scenes/MenuPageTrail.h"

#include <optional>

#include "game/board/GameMode.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/popups/MainMenuPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/scenes/MenuScene.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/UISound.h"

namespace {

using Page = MenuPageTrail::Page;

// A null pop-up gives no page, as dynamic_cast of null is null, so reopen() may pass on an empty
// top.
std::optional<Page> pageOf(const PopUp* popUp)
{
    if (dynamic_cast<const MainMenuPopUp*>(popUp) != nullptr)
        return Page::mainMenu;
    if (dynamic_cast<const OptionsSelectPopUp*>(popUp) != nullptr)
        return Page::options;
    if (dynamic_cast<const SkinSelectPopUp*>(popUp) != nullptr)
        return Page::skins;
    if (dynamic_cast<const CreditsPopUp*>(popUp) != nullptr)
        return Page::credits;
    if (dynamic_cast<const LanguageSelectPopUp*>(popUp) != nullptr)
        return Page::languages;
    if (dynamic_cast<const SaveSlotSelectPopUp*>(popUp) != nullptr)
        return Page::saveSlots;
    return std::nullopt;
}

// The page whose row opens the given one; the panel itself is the corner button's.
std::optional<Page> openerOf(Page page)
{
    switch (page) {
    case Page::mainMenu:
        return std::nullopt;
    case Page::options:
    case Page::skins:
        return Page::mainMenu;
    case Page::credits:
    case Page::languages:
    case Page::saveSlots:
        return Page::options;
    }
    return std::nullopt;
}

// What the corner button and each row do when the player presses them.
void open(MenuScene& menu, Page page)
{
    PopUpManager* manager = menu.getPopUpManager();
    switch (page) {
    case Page::mainMenu:
        // Ignores the button it is given, so null will do, and does nothing while a pop-up is
        // open.
        menu.cornerPressed(nullptr);
        break;
    case Page::options:
        manager->openOptions();
        break;
    case Page::skins:
        manager->pushSkinSelect(GameMode::menu);
        break;
    case Page::credits:
        manager->pushCredits();
        break;
    case Page::languages:
        manager->pushLanguageSelect();
        break;
    case Page::saveSlots:
        manager->pushSaveSlotSelect();
        break;
    }
}

} // namespace

MenuPageTrail MenuPageTrail::record(const MenuScene& menu)
{
    MenuPageTrail trail;
    if (const MainMenuModeSelectPopUp* pager = menu.getModePager())
        trail.modeCard = pager->getCurrentIndex();
    if (const PopUpManager* manager = menu.getPopUpManager())
        trail.steps = recordPages(*manager);
    return trail;
}

std::vector<MenuPageTrail::Step> MenuPageTrail::recordPages(const PopUpManager& manager)
{
    std::vector<Step> steps;
    std::optional<Page> below;
    for (const PopUp* popUp : manager.getPopUps()) {
        const std::optional<Page> page = pageOf(popUp);
        // Main menu, options, credits is kept whole, since the opener of each is the page below
        // it; main menu with credits directly on it ends after the first. The test for an empty
        // page has to come before page is dereferenced.
        if (popUp->isClosing() || !page || openerOf(*page) != below)
            break;
        const auto* carousel = dynamic_cast<const HorizontalSelectPopUp*>(popUp);
        steps.push_back(Step{*page, carousel != nullptr ? carousel->getCurrentIndex() : 0});
        below = page;
    }
    return steps;
}

void MenuPageTrail::reopen(MenuScene& menu) const
{
    // Named so that it lives to the end of the function and also covers finishTransitions().
    const UISound::Hush quiet;
    if (MainMenuModeSelectPopUp* pager = menu.getModePager(); pager != nullptr && modeCard >= 0)
        pager->showPage(modeCard);
    PopUpManager* manager = menu.getPopUpManager();
    if (steps.empty() || manager == nullptr || manager->hasPopUps())
        return;
    for (const Step& step : steps) {
        const PopUp* top = manager->getTopPopUp();
        open(menu, step.page);
        PopUp* opened = manager->getTopPopUp();
        // An unchanged top means that the call opened nothing, and going on would put later pages
        // on the wrong one.
        if (opened == top || pageOf(opened) != step.page)
            break;
        if (auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(opened))
            carousel->showPage(step.card);
    }
    manager->finishTransitions();
}
