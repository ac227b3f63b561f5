/*
 * Builds a settings page of toggle buttons whose look is read back from the settings instead of
 * being tracked here. A tap changes the setting first and dispatches that setting's event second.
 * Listeners registered by followSetting then query the setting again and pass the result to their
 * switch. The event carries no value, so this order matters: announced before the change, the
 * listeners would copy the old state.
 */
#include "game/popups/GameplayOptionsPopUp.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/RoundedToggleButton.h"

const char* const GameplayOptionsPopUp::statusBarChangedEvent = "onStatusBarVisibilityChanged";
const char* const GameplayOptionsPopUp::hapticsChangedEvent = "onHapticsChanged";
const char* const GameplayOptionsPopUp::sfxChangedEvent = "onSFXChanged";

namespace {

void announce(const char* eventName)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName);
}

bool sfxEnabled()
{
    return AudioManager::getInstance()->sfxEnabled;
}

} // namespace

bool GameplayOptionsPopUp::init(SkinType skin, std::function<void()> onSfxToggle)
{
    if (!BasicPopUp::init(skin))
        return false;
    addStatusBarSwitch();
    if (IOSUtilities::isIPhone())
        addHapticsSwitch();
    addSfxSwitch(std::move(onSfxToggle));
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_options, "options"));
    return true;
}

void GameplayOptionsPopUp::addStatusBarSwitch()
{
    RoundedToggleButton* toggle = addToggleButton(
        LocManager::getInstance()->getText(TextKeys::menu_statusBar, "status bar"), "ui_icon_battery", getTileColor(1),
        [] {
            IOSUtilities::toggleStatusBarVisible();
            announce(statusBarChangedEvent);
        },
        IOSUtilities::isStatusBarVisible());
    // The tapped switch is also updated through this listener, so it ends up showing what
    // IOSUtilities reports after the toggle.
    followSetting(toggle, statusBarChangedEvent, [] { return IOSUtilities::isStatusBarVisible(); });
}

void GameplayOptionsPopUp::addHapticsSwitch()
{
    RoundedToggleButton* toggle = addToggleButton(
        LocManager::getInstance()->getText(TextKeys::menu_haptics, ""), "ui_icon_haptics", getTileColor(0),
        [] {
            IOSUtilities::setHapticsEnabled(!IOSUtilities::isHapticsEnabled());
            // Read back after the setter, so the slot records the state in force. Only the slot
            // entry changes here; this handler does not call save.
            GameDataManager::getInstance()->slotSave[SaveKeys::hapticsEnabled] = IOSUtilities::isHapticsEnabled();
            announce(hapticsChangedEvent);
        },
        IOSUtilities::isHapticsEnabled());
    followSetting(toggle, hapticsChangedEvent, [] { return IOSUtilities::isHapticsEnabled(); });
}

void GameplayOptionsPopUp::addSfxSwitch(std::function<void()> onSfxToggle)
{
    RoundedToggleButton* toggle = addToggleButton(
        LocManager::getInstance()->getText(TextKeys::menu_sfx, ""), "ui_icon_sfx", getTileColor(3),
        [onSfxToggle = std::move(onSfxToggle)] {
            // With an empty callback nothing flips, yet the event still goes out and the listeners
            // put the switch back to the unchanged setting.
            if (onSfxToggle)
                onSfxToggle();
            announce(sfxChangedEvent);
        },
        sfxEnabled());
    followSetting(toggle, sfxChangedEvent, sfxEnabled);
}

void GameplayOptionsPopUp::followSetting(RoundedToggleButton* toggle, const char* eventName,
                                         std::function<bool()> setting)
{
    if (toggle == nullptr)
        return;
    // The lambda keeps a raw pointer, so the toggle must live at least as long as this listener.
    addCustomEventListener(eventName,
                           [toggle, setting = std::move(setting)](engine::EventCustom*) { toggle->setOn(setting()); });
}
