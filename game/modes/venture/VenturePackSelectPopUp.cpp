/*
 * Fills the base carousel with one page per pack. Opening it first unlocks the first puzzle or
 * level in the save, then builds the pages and hands them to the base, which calls back for a
 * page's colour and on each page change. The variant flag and both floats go into members before
 * anything else, because the unlocking step and the page builder read them from there.
 */
#include "game/modes/venture/VenturePackSelectPopUp.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/popups/VenturePackPopUp.h"
#include "game/ui/PuzzleSelectButton.h"

bool VenturePackSelectPopUp::init(int startPage, bool isPuzzleIn, float gIn, float tIn)
{
    isPuzzle = isPuzzleIn;
    g = gIn;
    t = tIn;
    // Done before the pages are built, so a page that reads statuses while it is built finds the
    // first item open already.
    openFirstItem();

    const int count = isPuzzle ? VentureEpisodeCatalog::getInstance()->getEpisodeCount()
                               : static_cast<int>(VentureEpisodeTable::getInstance().size());
    std::vector<engine::Node*> pages;
    for (int pack = 0; pack < count; ++pack) {
        VenturePackPopUp* page = createPackPage(pack);
        page->setName("PuzzlePack " + std::to_string(pack));
        pages.push_back(page);
    }
    return HorizontalSelectPopUp::init(g, t, nullptr, nullptr,
                                       [this](engine::Node* page) { return getPageColor(page); }, pages, startPage,
                                       count, LayoutMetrics::getInstance()->screenSize.width);
}

// Only a locked first item is written. One that is open or finished keeps its status and, for a
// puzzle, its stored moves, seconds and stars, which the write would reset to 0.
void VenturePackSelectPopUp::openFirstItem() const
{
    GameDataManager* data = GameDataManager::getInstance();
    if (isPuzzle) {
        int status = 0;
        int previous = 0;
        int moves = 0;
        int seconds = 0;
        int stars = 0;
        data->getPuzzleResult(0, 0, status, previous, moves, seconds, stars);
        if (status == PuzzleSelectButton::kLocked)
            data->setPuzzleResult(0, 0, PuzzleSelectButton::kOpen, 0, 0, 0);
        return;
    }
    int previous = 0;
    int status = 0;
    data->getVentureStatus(0, 0, previous, status);
    if (status == PuzzleSelectButton::kLocked)
        data->setVentureStatus(0, 0, PuzzleSelectButton::kOpen);
}

VenturePackPopUp* VenturePackSelectPopUp::createPackPage(int pack)
{
    auto* page = new VenturePackPopUp();
    page->init(pack, 0, nullptr, nullptr, isPuzzle, g, t);
    page->autorelease();
    page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return page;
}

// The cast gives null for a null page too, so that also comes out black.
engine::Color3B VenturePackSelectPopUp::getPageColor(engine::Node* page) const
{
    const auto* packPage = dynamic_cast<const VenturePackPopUp*>(page);
    return packPage != nullptr ? packPage->getBackdropColor() : engine::Color3B::BLACK;
}

void VenturePackSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    // Both variants share the one memory, so the explore selector next opens on the number of
    // the pack the player last looked at, puzzle pack or episode.
    const auto* packPage = dynamic_cast<const VenturePackPopUp*>(page);
    if (packPage == nullptr)
        return;
    nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
    // Indexing by key turns a null value into an object, but nlohmann throws for an array, string
    // or number, so a slot of such a shape is left untouched.
    if (slot.is_object() || slot.is_null())
        slot[SaveKeys::selectedExplorePack] = packPage->getPack();
}
