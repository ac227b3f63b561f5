#include "game/ui/PopUpManager.h"

#include "game/app/LayoutMetrics.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"

void PopUpManager::openOptions()
{
    pushOptions([this] { toggleSfx(); });
}

void PopUpManager::pushOptions(std::function<void()> onSfxToggle)
{
    auto* options = new OptionsSelectPopUp();
    options->init(LayoutMetrics::getInstance()->getCurrentSkin(), std::move(onSfxToggle), [this] { pushCredits(); },
                  [this] { pushSaveSlotSelect(); }, [this] { pushLanguageSelect(); });
    options->autorelease();
    pushPopUp(options, 2);
}

void PopUpManager::pushCredits()
{
    auto* credits = new CreditsPopUp();
    const bool built = credits->init(LayoutMetrics::getInstance()->getCurrentSkin(), [this] { popPopUp(); });
    credits->autorelease();
    // An empty panel could not be closed by its own button; the stack stays as it was.
    if (built)
        pushPopUp(credits, 0);
}

void PopUpManager::pushLanguageSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* languages = new LanguageSelectPopUp();
    languages->init(layout->gridUnit, layout->getTileSize(4));
    languages->autorelease();
    pushPopUp(languages, 14);
}
