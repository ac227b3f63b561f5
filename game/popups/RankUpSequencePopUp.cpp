#include "game/popups/RankUpSequencePopUp.h"

#include <utility>
#include <vector>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankUpHighScorePopUp.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

// A page whose init failed is dropped rather than shown half-built.
template <class Page>
void addPage(std::vector<engine::Node*>& pages, Page* page, bool built)
{
    if (!built) {
        page->release();
        return;
    }
    page->autorelease();
    page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pages.push_back(page);
}

}  // namespace

RankUpSequencePopUp::RankUpSequencePopUp()
{
    isModal = true;
    wrapAround = false;
}

bool RankUpSequencePopUp::init(float width, float height, int highScore, std::function<void()> onFinished,
                               std::function<void(SkinType)> onSkin, std::function<void()> /*unused*/)
{
    const Rank oldRank = RankData::getInstance()->rank;
    const Rank newRank = nextRank(oldRank);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    auto next = [this] { showNextPage(); };

    std::vector<engine::Node*> pages;
    auto* rankPage = new RankUpPopUp();
    addPage(pages, rankPage, rankPage->init(skin, oldRank, false, next));
    if (highScore > 0) {
        auto* scorePage = new RankUpHighScorePopUp();
        addPage(pages, scorePage, scorePage->init(skin, highScore, next));
    }
    for (WhatsNew feature : getRankWhatsNew(newRank)) {
        auto* featurePage = new WhatsNewPopUp();
        addPage(pages, featurePage, featurePage->init(feature, newRank, skin, false, next));
    }
    const std::string applyText = LocManager::getInstance()->getText("button_apply");
    for (SkinType reward : getRankSkinRewards(newRank)) {
        if (SkinUnlockedPopUp* skinPage = createNewSkinUnlocked(reward, onSkin, onFinished, applyText)) {
            skinPage->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            pages.push_back(skinPage);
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
    if (const auto* panel = dynamic_cast<const BasicPopUp*>(page))
        return panel->getBackdropColor();
    return engine::Color3B::BLACK;
}

void RankUpSequencePopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    // Without a skin page the last page is as far as the player can go: it must let them out.
    const bool lastPage = currentIndex == pipCount - 1;
    if (dynamic_cast<SkinUnlockedPopUp*>(page) != nullptr || (!hasSkinPage && lastPage))
        isModal = false;
    if (manager != nullptr)
        manager->refreshBackButton();
}

