// The manager's pushes of two-answer questions.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/ABPopUp.h"

// Returns true once the question is on the stack. On false nothing was pushed, so a caller that
// waits for an answer has to check the result.
bool PopUpManager::pushQuestion(SkinType skin, const std::string& iconA, const std::string& iconB,
                                const std::string& title, const std::string& text, const std::string& labelA,
                                std::function<void()> onA, const std::string& labelB, std::function<void()> onB,
                                bool modal)
{
    auto* question = new ABPopUp();
    // A question without its panel is never shown half-built.
    if (!question->init(skin, iconA, iconB, title, text, labelA, std::move(onA), labelB, std::move(onB))) {
        // The reference from new is still held here, so a failed question is released at once; a
        // built one gives that reference to the autorelease pool below.
        question->release();
        return false;
    }
    question->autorelease();
    question->setModal(modal);
    pushPopUp(question, 0);
    return true;
}

// Continuing puts the offline notice on top of this prompt and leaves the prompt beneath it, which
// pushOfflineNotice counts on. Retrying merely closes the prompt.
void PopUpManager::pushCloudSavePrompt(bool slow)
{
    pushCloudQuestion(slow, [this] { pushOfflineNotice(); }, [this] { popPopUp(); });
}

// The slow flag changes the body text and the second button's label, but not the title, the icons
// or what the buttons do.
void PopUpManager::pushCloudQuestion(bool slow, std::function<void()> onContinue, std::function<void()> onRetry)
{
    const LocManager* loc = LocManager::getInstance();
    pushQuestion(LayoutMetrics::getInstance()->getCurrentSkin(), "ui_icon_next", "ui_icon_retry",
                 loc->getText(TextKeys::menu_cloudSaves),
                 loc->getText(slow ? TextKeys::info_iCloudSlow : TextKeys::info_iCloud), loc->getText(TextKeys::menu_continue),
                 std::move(onContinue), loc->getText(slow ? TextKeys::button_keepTrying : TextKeys::button_tryAgain),
                 std::move(onRetry), true);
}

// Expects the cloud prompt directly below. With the prompt and then the notice on the stack, back
// pops one and returns to the prompt, while okay pops two and removes both. Pushed over anything
// else, okay would close that popup too.
void PopUpManager::pushOfflineNotice()
{
    const LocManager* loc = LocManager::getInstance();
    pushQuestion(LayoutMetrics::getInstance()->getCurrentSkin(), "ui_icon_back", "ui_icon_okay",
                 loc->getText(TextKeys::menu_offline), loc->getText(TextKeys::info_offlineAppleTV), loc->getText(TextKeys::button_back),
                 [this] { popPopUp(); }, loc->getText(TextKeys::button_okay), [this] { popPopUps(2); }, false);
}
