/*
 * Builds four cards that show the two saves in turn and hands them to the inherited selector as
 * its pages. init stores the card size and the callback, reads both saves and makes the cards. A
 * choice made on a card comes back as the index that card was given, and is turned into the bool
 * the opener receives.
 */
#include "game/popups/ClassicSaveSelectPopUp.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/popups/ClassicSavePopUp.h"
#include "game/visual/SkinPalette.h"

bool ClassicSaveSelectPopUp::init(int slot, std::function<void(bool)> choice, float unit, float tileSize)
{
    // Stored before the loop below, because createSaveSlotPopup sizes each card from these
    // members.
    width = unit;
    height = tileSize;
    onChoice = std::move(choice);
    GameDataManager* data = GameDataManager::getInstance();
    // The cloud copy is outside input: it is shown as taking it would make it, so a copy whose
    // signature fails shows its run as one that cannot be continued.
    const nlohmann::json cloudCopy = data->getVerifiedCloudSave(slot);
    // The slot document in memory is the device's copy of the active slot.
    const nlohmann::json deviceCopy = data->slotSave;
    const LocManager* loc = LocManager::getInstance();
    const std::string cloudTitle = loc->getText(TextKeys::save_cloudSave, "");
    const std::string deviceTitle = loc->getText(TextKeys::save_localSave, "");

    std::vector<engine::Node*> pages;
    for (int page = 0; page < pageCount; ++page) {
        // Pages 0 and 2 are cloud cards with index 0; pages 1 and 3 are device cards with index 1.
        const bool cloudPage = page % 2 == 0;
        pages.push_back(createSaveSlotPopup(cloudPage ? cloudTitle : deviceTitle, cloudPage ? cloudCopy : deviceCopy,
                                            cloudPage ? 0 : 1));
    }
    HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, 0, 2,
                                LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

ClassicSavePopUp* ClassicSaveSelectPopUp::createSaveSlotPopup(const std::string& title, const nlohmann::json& save,
                                                              int index)
{
    auto* card = new ClassicSavePopUp();
    card->init(title, width, height, save, index, [this](int chosen) {
        // Index 0 belongs to the cloud cards, so the comparison yields true for the cloud copy; an
        // empty callback is skipped.
        if (onChoice)
            onChoice(chosen == 0);
    });
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

engine::Color3B ClassicSaveSelectPopUp::getPageColor(engine::Node* page) const
{
    // A null page and a node of another class both give null here.
    const auto* card = dynamic_cast<const ClassicSavePopUp*>(page);
    return card != nullptr ? getSkinTileColor(card->getSkinType(), TileType::circle) : engine::Color3B::BLACK;
}

