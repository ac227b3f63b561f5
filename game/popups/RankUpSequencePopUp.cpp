/*
 * Builds the pages shown for a new rank and decides when the player may leave them. init gathers
 * the announcement pages, then the skin pages, and hands the list to the carousel base. A skin
 * page that gets made sets hasSkinPage, which onPageChanged later reads to choose what unlocks the
 * carousel.
 */
#include "game/popups/RankUpSequencePopUp.h"

#include <utility>
#include <vector>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankUpPages.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

void addPage(std::vector<engine::Node*>& pages, engine::Node* page)
{
    page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pages.push_back(page);
}

}  // namespace

RankUpSequencePopUp::RankUpSequencePopUp()
{
    // Starts locked; onPageChanged clears this and nothing here sets it again, so paging back
    // keeps the way out open.
    isModal = true;
    wrapAround = false;
}

bool RankUpSequencePopUp::init(float width, float height, int highScore, std::function<void()> onFinished,
                               std::function<void(SkinType)> onSkin, std::function<void()> /*unused*/)
{
    std::vector<engine::Node*> pages;
    const RankUpPages announcement = RankUpPages::create(highScore, [this] { showNextPage(); });
    if (announcement.rank != nullptr)
        addPage(pages, announcement.rank);
    for (BasicPopUp* page : announcement.news)
        addPage(pages, page);
    const std::string applyText = LocManager::getInstance()->getText(TextKeys::button_apply);
    // Rewards are looked up for the rank after the one RankData holds, so raising the stored rank
    // before this call would pick a later rank's skins.
    for (SkinType reward : getRankSkinRewards(nextRank(RankData::getInstance()->rank))) {
        if (SkinUnlockedPopUp* skinPage = createNewSkinUnlocked(reward, onSkin, onFinished, applyText)) {
            addPage(pages, skinPage);
            hasSkinPage = true;
        }
    }
    const int count = static_cast<int>(pages.size());
    if (!HorizontalSelectPopUp::init(width, height, nullptr, nullptr, &RankUpSequencePopUp::getPageColor, pages, 0,
                                     count, LayoutMetrics::getInstance()->screenSize.width))
        return false;
    setOnPopped(std::move(onFinished));
    return true;
}

SkinUnlockedPopUp* RankUpSequencePopUp::createNewSkinUnlocked(SkinType skin, std::function<void(SkinType)> onSkin,
                                                              std::function<void()> done,
                                                              const std::string& /*unusedText*/)
{
    auto* page = new SkinUnlockedPopUp();
    auto applyNow = [skin, onSkin = std::move(onSkin)] {
        if (onSkin)
            onSkin(skin);
    };
    if (!page->init(skin, std::move(applyNow), done)) {
        // The page still holds its reference from new, so a failed init has to give it up here; on
        // success autorelease takes that over.
        page->release();
        return nullptr;
    }
    page->autorelease();
    page->setOnRemoved(done);
    page->setOnPopped(std::move(done));
    return page;
}

engine::Color3B RankUpSequencePopUp::getPageColor(engine::Node* page)
{
    // A null page also fails the cast and gives black.
    if (const auto* panel = dynamic_cast<const BasicPopUp*>(page))
        return panel->getBackdropColor();
    return engine::Color3B::BLACK;
}

void RankUpSequencePopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    // Without a skin page the last page is as far as the player can go: it must let them out.
    const bool lastPage = currentIndex == pipCount - 1;
    // With three pages and no skin, index 2 unlocks; with a skin page among them, reaching the
    // last page is not enough unless it is one.
    if (dynamic_cast<SkinUnlockedPopUp*>(page) != nullptr || (!hasSkinPage && lastPage))
        isModal = false;
    if (manager != nullptr)
        manager->refreshBackButton();
}

