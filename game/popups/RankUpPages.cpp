/*
 * Builds the pages that follow a rank gained in one pass, leaving out any page that fails its
 * init, so the caller can show `rank` and then `news` in order.
 */
#include "game/popups/RankUpPages.h"

#include "game/app/LayoutMetrics.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankUpHighScorePopUp.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/WhatsNewPopUp.h"

namespace {

// Half a panel could strand the player without its Next button.
BasicPopUp* keepIfBuilt(BasicPopUp* page, bool built)
{
    // `new` gave this function the only reference, so a page that failed is released here or it
    // would leak.
    if (!built) {
        page->release();
        return nullptr;
    }
    page->autorelease();
    return page;
}

} // namespace

RankUpPages RankUpPages::create(int highScore, const std::function<void()>& next)
{
    const Rank reached = RankData::getInstance()->rank;
    const Rank newRank = nextRank(reached);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    RankUpPages pages;
    auto* rankPage = new RankUpPopUp();
    // This page takes the rank being left, because its init steps to the next one itself; the
    // feature pages below take `newRank` directly.
    pages.rank = keepIfBuilt(rankPage, rankPage->init(skin, reached, false, next));
    if (highScore > 0) {
        auto* scorePage = new RankUpHighScorePopUp();
        if (BasicPopUp* page = keepIfBuilt(scorePage, scorePage->init(skin, highScore, next)))
            pages.news.push_back(page);
    }
    for (WhatsNew feature : getRankWhatsNew(newRank)) {
        auto* featurePage = new WhatsNewPopUp();
        if (BasicPopUp* page = keepIfBuilt(featurePage, featurePage->init(feature, newRank, skin, false, next)))
            pages.news.push_back(page);
    }
    return pages;
}
