#include "game/popups/LanguageSelectPopUp.h"

#include <cstdio>
#include <utility>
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
#include "game/popups/LanguagePopUp.h"
#include "game/visual/SkinPalette.h"

namespace {

LanguageSelectPopUp::SceneRebuilder& sceneRebuilder()
{
    static LanguageSelectPopUp::SceneRebuilder rebuilder;
    return rebuilder;
}

void rebuildRunningScene()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    engine::Scene* next = sceneRebuilder() ? sceneRebuilder()(running) : nullptr;
    if (next == nullptr) {
        std::fprintf(stderr, "tilvan: no scene to rebuild in the new language; texts change as scenes are made\n");
        return;
    }
    director->replaceScene(next);
}

} // namespace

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

void LanguageSelectPopUp::setSceneRebuilder(SceneRebuilder rebuilder)
{
    sceneRebuilder() = std::move(rebuilder);
}

void LanguageSelectPopUp::selectLanguage(const std::string& code)
{
    LocManager::getInstance()->setLanguage(code);
    GameDataManager* data = GameDataManager::getInstance();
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
        if (code == inUse)
            startPage = static_cast<int>(pages.size());
        pages.push_back(createLanguagePopup(code.empty() ? inUse : code, code, name));
    };
    addCard("", LocManager::getInstance()->getText(TextKeys::menu_systemLanguage, ""));
    for (const auto& [code, name] : languageTable())
        addCard(code, name);

    CloudSyncManager::instance().loadSaveFilesFromCloud(nullptr, nullptr);
    HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, startPage,
                                static_cast<int>(pages.size()), LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

LanguagePopUp* LanguageSelectPopUp::createLanguagePopup(const std::string& fontLanguage, const std::string& code,
                                                        const std::string& displayName)
{
    auto* card = new LanguagePopUp();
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

