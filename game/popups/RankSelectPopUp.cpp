/*
 * Fills the horizontal pager with one card per starting rank and tracks which card is in front.
 * init works out the highest rank reached, decides whether the opening slide is due, and creates
 * the cards open or locked accordingly. onPageChanged then keeps currentRank up to date, and a
 * press on a card's choose button travels through onCardSelected, which passes that rank to the
 * callback.
 */
#include "game/popups/RankSelectPopUp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/popups/RankPopUp.h"

namespace {

std::string highlighted(const std::string& text)
{
    return "<b><c>" + text + "</c></b>";
}

} // namespace

int RankSelectPopUp::highestReachedRank()
{
    const int casualBest = jsonMemberInt(*GameDataManager::getInstance()->getCasual(), SaveKeys::highestRank, 0);
    // The better of the two counts: with 3 in casual and 5 in classic the result is 5, so classic
    // progress opens cards here as well.
    return std::max(casualBest, static_cast<int>(RankData::getSavedRank()));
}

bool RankSelectPopUp::init(Rank start, std::function<void(Rank)> callback, GameMode mode, float unit,
                           float tileWidth)
{
    gameMode = mode;
    onSelect = std::move(callback);

    // Gold I and above are never a casual starting rank.
    const int highest = highestReachedRank();
    int startPage = pageCount;
    // A rank's value doubles as its page index, so only 0 to 5 can name a page.
    if (valueOf(start) >= 0 && valueOf(start) < pageCount)
        startPage = valueOf(start);

    GameDataManager* data = GameDataManager::getInstance();
    // The skin carousel shares the counter: whichever opens first plays the slide.
    showHint = data->getPlayerStat(SaveKeys::seenSkinSelect) < 1;
    data->incrementPlayerStat(SaveKeys::seenSkinSelect);

    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    std::vector<engine::Node*> pages;
    for (int page = 0; page < pageCount; ++page) {
        const auto rank = static_cast<Rank>(page);
        // With a highest rank of 3, pages 0 to 3 are open and 4 and 5 locked. The first page is
        // open whatever the save says, which is why it needs no lock text.
        const bool unlocked = page == 0 || highest >= page;
        pages.push_back(createRankPopup(rank, skin, unlocked, page == 0 ? std::string() : getLockText(rank)));
    }
    HorizontalSelectPopUp::init(unit, tileWidth, nullptr, nullptr, &RankSelectPopUp::getPageColor, pages,
                                firstViewStartPage(startPage, showHint, pageCount), pageCount,
                                LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

std::string RankSelectPopUp::getLockText(Rank rank)
{
    const LocManager* loc = LocManager::getInstance();
    std::string text = loc->getText(TextKeys::prompt_reachRankXinYModeToUnlock);
    // The placeholders are filled in after translation, so each language may put them in its own
    // order but has to keep [x] and [y] as written.
    replaceAll(text, "[x]", highlighted(getRankTitle(rank)));
    replaceAll(text, "[y]", highlighted(loc->getText(TextKeys::mode_classic)));
    return text;
}

RankPopUp* RankSelectPopUp::createRankPopup(Rank rank, SkinType skin, bool unlocked, const std::string& lockText)
{
    auto* card = new RankPopUp();
    // The rank the card reports is ignored in favour of currentRank. The callback holds this, so a
    // card must not be pressed after the carousel is gone.
    card->init(rank, skin, [this](Rank) { onCardSelected(); }, unlocked, lockText);
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

void RankSelectPopUp::onCardSelected()
{
    if (onSelect)
        onSelect(currentRank);
}

engine::Color3B RankSelectPopUp::getPageColor(engine::Node* page)
{
    if (const auto* card = dynamic_cast<const RankPopUp*>(page))
        return card->getBackdropColor();
    return engine::Color3B::BLACK;
}

void RankSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    // A page that is no rank card leaves the last rank in place.
    if (const auto* card = dynamic_cast<const RankPopUp*>(page))
        currentRank = card->getRank();
}

void RankSelectPopUp::onShown()
{
    // The card in front is not told: the carousel may still be turning.
    PopUp::onShown();
    // Uses the answer init took before it counted this opening.
    slideBackSlowlyOnce(showHint);
}
