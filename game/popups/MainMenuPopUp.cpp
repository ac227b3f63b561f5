/*
 * Builds the main menu's panel and keeps its access point request in step with its active state.
 * init adds the rows from the bottom up, so the tutorial ends on top. The orientation row alone
 * leads back into this class, to confirmOrientation, which pushes a yes/no question through the
 * manager. setActive files its requests under this pop-up's address, and the destructor withdraws
 * them.
 */
#include "game/popups/MainMenuPopUp.h"

#include <string>
#include <utility>

#include "engine/platform/Application.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/ABPopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

bool isPortrait()
{
    engine::Application* application = engine::Application::getInstance();
    // Without an application the answer falls back to portrait.
    return application == nullptr || application->isPortrait();
}

} // namespace

MainMenuPopUp::~MainMenuPopUp()
{
    // Requests are keyed by this pointer, so one left behind would name a destroyed pop-up.
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

int MainMenuPopUp::tutorialAccentTile(SkinType skin)
{
    return skin == SkinType::tilvan1 || skin == SkinType::tilvan3 ? 2 : 0;
}

bool MainMenuPopUp::init(SkinType skin, std::function<void()>, std::function<void()>, std::function<void()> third,
                         std::function<void()> fourth, std::function<void()> fifth, std::function<void()>)
{
    if (!BasicPopUp::init(skin))
        return false;
    createFakeGCButton();
    const LocManager* texts = LocManager::getInstance();
    addButton(texts->getText(TextKeys::menu_skins, ""), getTileColor(1), std::move(fifth), "ui_icon_skins");
    addButton(texts->getText(TextKeys::menu_options, ""), getTileColor(3), std::move(fourth), "ui_icon_settings");
    if (IOSUtilities::isIPad()) {
        // Label and question name the orientation to change to: in portrait both speak of
        // landscape. They are fixed when the panel is built.
        const bool portrait = isPortrait();
        const std::string label = portrait ? texts->getText(TextKeys::menu_landscape, "landscape")
                                           : texts->getText(TextKeys::menu_portrait, "portrait");
        const std::string question =
            portrait ? texts->getText(TextKeys::menu_landscapePrompt, "change the screen orientation to landscape?")
                     : texts->getText(TextKeys::menu_portraitPrompt, "change the screen orientation to portrait?");
        addButton(label, getTileColor(2), [this, question] { confirmOrientation(question); }, "ui_icon_orientation");
    }
    addButton(texts->getText(TextKeys::menu_tutorial, ""), getTileColor(tutorialAccentTile(skin)), std::move(third),
              "ui_icon_tutorial");
    setTitle(texts->getText(TextKeys::menu, ""));
    return true;
}

void MainMenuPopUp::confirmOrientation(const std::string& question)
{
    if (manager == nullptr)
        return;
    const LocManager* texts = LocManager::getInstance();
    // The no answer captures this copy of the pointer, so it pops the question without reaching
    // through the menu.
    PopUpManager* owner = manager;
    auto* confirmation = new ABPopUp();
    // The answer yes turns the screen; the menu rebuilds itself for the new shape and the
    // question goes with the old scene.
    const bool built = confirmation->init(
        getSkinType(), "ui_icon_okay", "ui_icon_cancel", texts->getText(TextKeys::menu_changeOrientation, ""), question,
        texts->getText(TextKeys::button_yes, ""),
        [] {
            if (engine::Application* application = engine::Application::getInstance())
                application->setPortrait(!application->isPortrait());
        },
        texts->getText(TextKeys::button_no, ""), [owner] { owner->popPopUp(); });
    // Gives up the reference from new on both outcomes, so a question that failed to build is not
    // leaked.
    confirmation->autorelease();
    if (built)
        owner->pushPopUp(confirmation, 0);
}

void MainMenuPopUp::setActive(bool activeIn)
{
    PopUp::setActive(activeIn);
    if (activeIn)
        LeaderboardManager::instance()->requestAccessPoint(true, this);
    else if (manager != nullptr && manager->getTopPopUp() == this)
        LeaderboardManager::instance()->requestAccessPoint(false, this);
}
