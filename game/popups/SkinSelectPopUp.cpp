#include "game/popups/SkinSelectPopUp.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/popups/SkinPopUp.h"
#include "game/visual/SkinCatalogue.h"

namespace {

struct SkinPage {
    SkinType skin;
    // The rank whose reward the skin is; none for the skins a run's end unlocks.
    std::optional<Rank> rank;
};

// The ring in page order. The first skin is always open.
constexpr std::array<SkinPage, SkinSelectPopUp::pageCount> kPages{{
    {SkinType::tilvan1, std::nullopt},
    {SkinType::tilvan5, Rank::BronzeII},
    {SkinType::tilvan3, Rank::BronzeIII},
    {SkinType::tilvan2, Rank::SilverI},
    {SkinType::figura3, Rank::SilverII},
    {SkinType::tilvan4, Rank::SilverIII},
    {SkinType::figura2, std::nullopt},
    {SkinType::figura4, Rank::GoldI},
    {SkinType::figura1, std::nullopt},
}};

const std::string kUnnamedLock = "<b><c>?\?\?</c></b>";  // escaped: "??<" reads as a trigraph

// A skin unlocked since the carousel was last opened is shown first, once.
SkinType takeStartSkin(SkinType current)
{
    nlohmann::json* stats = GameDataManager::getInstance()->getPlayerStats();
    if (stats == nullptr || !stats->is_object())
        return current;
    const std::string id = jsonMemberString(*stats, SaveKeys::showSkin);
    if (id.empty())
        return current;
    stats->erase(SaveKeys::showSkin);
    return skinTypeFromId(id);
}

int pageOf(SkinType skin)
{
    for (int page = 0; page < SkinSelectPopUp::pageCount; ++page)
        if (kPages[static_cast<std::size_t>(page)].skin == skin)
            return page;
    return SkinSelectPopUp::pageCount;
}

} // namespace

SkinType SkinSelectPopUp::pageSkin(int page)
{
    return kPages[static_cast<std::size_t>(page)].skin;
}

bool SkinSelectPopUp::init(SkinType current, std::function<void(SkinType)> callback, GameMode mode, float unit,
                           float tileWidth)
{
    gameMode = mode;
    onSelect = std::move(callback);

    GameDataManager* data = GameDataManager::getInstance();
    struct Entry {
        SkinType skin;
        bool unlocked;
        std::string lockText;
    };
    std::vector<Entry> entries;
    for (const SkinPage& page : kPages) {
        const bool unlocked = page.skin == SkinType::tilvan1 || data->isSkinUnlocked(page.skin);
        entries.push_back({page.skin, unlocked, page.rank ? getLockText(*page.rank) : kUnnamedLock});
    }

    const int startSkinPage = pageOf(takeStartSkin(current));
    const int seen = data->getPlayerStat(SaveKeys::seenSkinSelect);
    showHint = seen < 1;
    data->incrementPlayerStat(SaveKeys::seenSkinSelect);

    std::vector<engine::Node*> pages;
    for (Entry& entry : entries)
        pages.push_back(createSkinPopup(entry.skin, entry.unlocked, std::move(entry.lockText)));
    HorizontalSelectPopUp::init(unit, tileWidth, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages,
                                firstViewStartPage(startSkinPage, showHint, pageCount), pageCount,
                                LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

std::string SkinSelectPopUp::getLockText(Rank rank)
{
    std::string text = LocManager::getInstance()->getText(TextKeys::prompt_reachRankXToUnlock);
    replaceAll(text, "[x]", "<b><c>" + getRankTitle(rank) + "</c></b>");
    return text;
}

SkinPopUp* SkinSelectPopUp::createSkinPopup(SkinType skin, bool unlocked, std::string lockText)
{
    auto* card = new SkinPopUp();
    card->init(skin, [this](SkinType) { onCardSelected(); }, unlocked, std::move(lockText));
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

void SkinSelectPopUp::onCardSelected()
{
    if (onSelect)
        onSelect(currentSkin);
}

engine::Color3B SkinSelectPopUp::getPageColor(engine::Node* page) const
{
    const auto* card = dynamic_cast<const SkinPopUp*>(page);
    return card != nullptr ? card->getBackdropColor() : engine::Color3B::BLACK;
}

void SkinSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    if (const auto* card = dynamic_cast<const SkinPopUp*>(page))
        currentSkin = card->getSkinType();
}

void SkinSelectPopUp::onShown()
{
    // The card in front is not told: the carousel may still be turning.
    PopUp::onShown();
    slideBackSlowlyOnce(showHint);
}
