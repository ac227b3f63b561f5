/*
 * Assembles the carousel's pages for one rank and adapts the horizontal pager to them. init asks
 * buildPageSet for a set of pages, falls back on the progress page if the set is empty, and asks
 * again for a second set when there are too few. Feature pages come from a replaceable maker
 * shared by all pagers. Once running, the pager takes each page's colour from the page and has the
 * manager refresh its back button on a page change.
 */
#include "game/popups/RankInfoPopUp.h"

#include <utility>

#include "engine/platform/Log.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

// A feature's what's-new page in information mode; a page whose panel cannot be made is left
// out of the pager.
PopUp* makeWhatsNewPage(WhatsNew item, Rank rank, SkinType skin, std::function<void()> showNext)
{
    auto* page = new WhatsNewPopUp();
    // On failure the reference from new is given back at once; on success it is left to the
    // autorelease pool. Either way the caller has nothing to release.
    if (!page->init(item, rank, skin, true, std::move(showNext))) {
        page->release();
        return nullptr;
    }
    page->autorelease();
    return page;
}

RankInfoPopUp::FeaturePageMaker& featurePageMaker()
{
    // Created on first use and shared from then on. A replacement affects only sets built after
    // it; finished pages stay as they are.
    static RankInfoPopUp::FeaturePageMaker maker = makeWhatsNewPage;
    return maker;
}

}  // namespace

RankInfoPopUp::FeaturePageMaker RankInfoPopUp::setFeaturePageMaker(FeaturePageMaker maker)
{
    return std::exchange(featurePageMaker(), std::move(maker));
}

RankInfoPopUp::~RankInfoPopUp() = default;

// Every call makes new nodes, so init can put a second set beside the first without the same node
// appearing twice.
std::vector<engine::Node*> RankInfoPopUp::buildPageSet(GameMode mode, Rank rank, bool showProgress, int levelsCleared,
                                                       int level, int highestLevel, float levelProgress)
{
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    const SkinType skin = layout->getCurrentSkin();
    std::vector<engine::Node*> pages;
    if (showProgress) {
        auto* progress = new RankUpProgressPopUp();
        progress->init(skin, mode, rank, layout->gridUnit, layout->getTileSize(4), nullptr, nullptr, nullptr, nullptr,
                       levelsCleared, level, highestLevel, levelProgress, true, false);
        progress->autorelease();
        pages.push_back(progress);
    }
    // Without a maker the set ends here, with the progress page or with nothing.
    const FeaturePageMaker& maker = featurePageMaker();
    if (!maker)
        return pages;
    for (WhatsNew item : getRankInfoItems(rank)) {
        if (PopUp* page = maker(item, rank, skin, [this] { showNextPage(); }))
            pages.push_back(page);
    }
    return pages;
}

bool RankInfoPopUp::init(GameMode mode, Rank rank, bool hideProgress, int levelsCleared, int level, int highestLevel,
                         float levelProgress, std::function<void()> onClosed)
{
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    bool showProgress = !hideProgress;
    std::vector<engine::Node*> pages =
        buildPageSet(mode, rank, showProgress, levelsCleared, level, highestLevel, levelProgress);
    if (pages.empty()) {
        // An empty pager would have nothing to index: the rank's progress stands in.
        engine::printLog("rank pager: rank %d has no feature page; showing its progress", valueOf(rank));
        // Left on for the rest of init, so that the doubling below repeats the progress page
        // instead of building another empty set.
        showProgress = true;
        pages = buildPageSet(mode, rank, showProgress, levelsCleared, level, highestLevel, levelProgress);
    }
    // Counted before the doubling: two pages become four nodes but still show two pips, and a
    // single page becomes two nodes with one pip.
    const int pipCount = static_cast<int>(pages.size());
    if (pages.size() < 3) {
        const std::vector<engine::Node*> again =
            buildPageSet(mode, rank, showProgress, levelsCleared, level, highestLevel, levelProgress);
        pages.insert(pages.end(), again.begin(), again.end());
    }
    for (engine::Node* page : pages)
        page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    HorizontalSelectPopUp::init(layout->gridUnit, layout->getTileSize(4), nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, 0, pipCount,
                                layout->screenSize.width);
    setOnPopped(std::move(onClosed));
    return true;
}

engine::Color3B RankInfoPopUp::getPageColor(engine::Node* page) const
{
    // A null page fails the cast like any foreign node and so gets black too.
    if (const auto* panel = dynamic_cast<const BasicPopUp*>(page))
        return panel->getBackdropColor();
    return engine::Color3B::BLACK;
}

void RankInfoPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    if (manager != nullptr)
        manager->refreshBackButton();
}

void RankInfoPopUp::releasePage(engine::Node* page)
{
    // The base class handles the page first; then a page that is a pop-up has its buttons released
    // as well.
    HorizontalSelectPopUp::releasePage(page);
    if (auto* popUp = dynamic_cast<PopUp*>(page))
        popUp->releaseButtons();
}
