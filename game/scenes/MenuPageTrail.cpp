#include "game/scenes/MenuPageTrail.h"

#include <optional>

#include "game/board/GameMode.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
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

// The pages were open already: opening them again makes no push or page sounds.
class QuietInterface {
public:
    QuietInterface() : previous(UISound::setSink([](int, bool) {})) {}
    ~QuietInterface() { UISound::setSink(std::move(previous)); }
    QuietInterface(const QuietInterface&) = delete;
    QuietInterface& operator=(const QuietInterface&) = delete;

private:
    UISound::Sink previous;
};

} // namespace

MenuPageTrail MenuPageTrail::record(const PopUpManager& manager)
{
    MenuPageTrail trail;
    std::optional<Page> below;
    for (const PopUp* popUp : manager.getPopUps()) {
        const std::optional<Page> page = pageOf(popUp);
        if (popUp->isClosing() || !page || openerOf(*page) != below)
            break;
        const auto* carousel = dynamic_cast<const HorizontalSelectPopUp*>(popUp);
        trail.steps.push_back(Step{*page, carousel != nullptr ? carousel->getCurrentIndex() : 0});
        below = page;
    }
    return trail;
}

void MenuPageTrail::reopen(MenuScene& menu) const
{
    PopUpManager* manager = menu.getPopUpManager();
    if (steps.empty() || manager == nullptr || manager->hasPopUps())
        return;
    QuietInterface quiet;
    for (const Step& step : steps) {
        const PopUp* top = manager->getTopPopUp();
        open(menu, step.page);
        PopUp* opened = manager->getTopPopUp();
        if (opened == top || pageOf(opened) != step.page)
            break;
        if (auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(opened))
            carousel->showPage(step.card);
    }
    manager->finishTransitions();
}
