/*
 * Opens the options popup and the popups reached from its rows. The rows' callbacks capture the
 * manager and push the next popup from it, so the manager has to outlive them.
 */
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"

void PopUpManager::openOptions()
{
    pushOptions([this] { toggleSfx(); });
}

// The sound toggle is a parameter so a caller can supply its own; openOptions passes the manager's
// toggleSfx.
void PopUpManager::pushOptions(std::function<void()> onSfxToggle)
{
    auto* options = new OptionsSelectPopUp();
    const bool built = options->init(LayoutMetrics::getInstance()->getCurrentSkin(), std::move(onSfxToggle),
                                     [this] { pushCredits(); }, [this] { pushSaveSlotSelect(); },
                                     [this] { pushLanguageSelect(); });
    pushIfBuilt(options, built, 2);
}

void PopUpManager::pushCredits()
{
    auto* credits = new CreditsPopUp();
    // The credits popup closes by popping the top of the stack, which relies on it being the
    // topmost popup at that time.
    const bool built = credits->init(LayoutMetrics::getInstance()->getCurrentSkin(), [this] { popPopUp(); });
    pushIfBuilt(credits, built, 0);
}

void PopUpManager::pushLanguageSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* languages = new LanguageSelectPopUp();
    const bool built = languages->init(layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(languages, built, 14);
}
