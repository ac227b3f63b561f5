/*
 * Builds a carousel of language cards and applies the chosen language. Each card's button calls
 * the static selectLanguage with the card's code, which switches the texts, stores and saves the
 * code, then replaces the running scene. The switch has to come before the replacement, because
 * new labels take their text from the language active when they are made.
 */
#include "game/popups/LanguageSelectPopUp.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/popups/LanguagePopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/visual/SkinPalette.h"

namespace {

// Labels keep the text they were made with, so the running scene is made again: a tutorial at
// the step it was started with, anything else as the main menu.
void rebuildRunningScene()
{
    const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    const TutorialSceneP* tutorial = nullptr;
    if (running != nullptr) {
        // Only direct children of the scene are searched, and the first tutorial found wins.
        // Without a running scene the pointer stays null and the menu is opened.
        for (engine::Node* child : running->getChildren()) {
            tutorial = dynamic_cast<const TutorialSceneP*>(child);
            if (tutorial != nullptr)
                break;
        }
    }
    SceneRoutes::replaceWith(tutorial != nullptr ? SceneRoutes::tutorial(tutorial->getVariant(), false)
                                                 : SceneRoutes::menu(false, false));
}

} // namespace

// Built once, on the first call. The map sorts by code, so "en" comes before "en-GB" and "es";
// that order is also the card order, whatever the order of the entries here.
const std::map<std::string, std::string>& LanguageSelectPopUp::languageTable()
{
    static const std::map<std::string, std::string> table{
        {"ar", "العربية"},       {"de", "deutsch"},        {"en", "english (us)"}, {"en-GB", "english (gb)"},
        {"es", "español"},       {"fr", "français"},       {"fr-CA", "français (ca)"}, {"it", "italiano"},
        {"ja", "日本語"},         {"ko", "한국어"},          {"nl", "nederlands"},   {"pl", "polski"},
        {"pt-BR", "português (br)"}, {"ru", "русский"},    {"tr", "türkçe"},       {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"}};
    return table;
}

void LanguageSelectPopUp::selectLanguage(const std::string& code)
{
    LocManager::getInstance()->setLanguage(code);
    GameDataManager* data = GameDataManager::getInstance();
    // The slot must hold the new code before save, or the previous choice would be written.
    data->slotSave[SaveKeys::language] = code;
    data->save();
    rebuildRunningScene();
}

bool LanguageSelectPopUp::init(float unit, float tileSize)
{
    width = unit;
    height = tileSize;
    const std::string inUse = LocManager::getInstance()->getLanguage();
    std::vector<engine::Node*> pages;
    int startPage = 0;
    const auto addCard = [&](const std::string& code, const std::string& name) {
        // The size before the push is the index this card will get. With "de" in use, the device
        // card is 0, "ar" is 1 and "de" is 2, so the chooser opens on 2. A language without a card
        // leaves it on page 0.
        if (code == inUse)
            startPage = static_cast<int>(pages.size());
        // The device card has an empty code, which names no font, so it borrows the language in
        // use.
        pages.push_back(createLanguagePopup(code.empty() ? inUse : code, code, name));
    };
    addCard("", LocManager::getInstance()->getText(TextKeys::menu_systemLanguage, ""));
    for (const auto& [code, name] : languageTable())
        addCard(code, name);

    CloudSyncManager::instance().loadSaveFilesFromCloud(nullptr, nullptr);
    // The pages must be complete by now, as their number is passed along: one device card plus 17
    // table entries makes 18. They are spaced one screen width apart.
    HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, startPage,
                                static_cast<int>(pages.size()), LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

LanguagePopUp* LanguageSelectPopUp::createLanguagePopup(const std::string& fontLanguage, const std::string& code,
                                                        const std::string& displayName)
{
    auto* card = new LanguagePopUp();
    // Being static, selectLanguage is passed without a pointer to this chooser, so the callback
    // does not depend on the chooser while the scene is being replaced.
    card->init(LayoutMetrics::getInstance()->getCurrentSkin(), fontLanguage, code, displayName, selectLanguage);
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

engine::Color3B LanguageSelectPopUp::getPageColor(engine::Node* page) const
{
    if (dynamic_cast<LanguagePopUp*>(page) == nullptr)
        return engine::Color3B::BLACK;
    return getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::hexagon);
}

