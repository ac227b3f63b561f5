/*
 * Builds the track pager, opens it on the right card and keeps track of the card in front. init
 * reads the last track's key from the saved tempo data, maps it to a page, creates the cards and
 * hands them to HorizontalSelectPopUp. After that, onPageChanged keeps currentTrack up to date,
 * and a press on a card's select button reports that value through onTrackSelected. pageEntries is
 * the common source for the cards and for both ways of loading their pictures, so the pictures
 * asked for ahead are those init needs.
 */
#include "game/modes/tempo/TrackSelectPopUp.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/TrackPopUp.h"

namespace {

// The tracks in page order. Track 2 has no page; the last page announces track 4.
constexpr std::array<TempoTrackType, TrackSelectPopUp::pageCount> kPageTracks{
    TempoTrackType::vesk1, TempoTrackType::vesk2, TempoTrackType::tandril2, TempoTrackType::vesk3,
    TempoTrackType::quillon1};
// Counted from zero, so 4 is the last of the five pages. It has to move together with its track
// when kPageTracks is reordered or extended.
constexpr int kComingSoonPage = 4;

// A missing save, one that is not an object, or a key that is absent or not a string falls back to
// the first page's track, so a new player gets page 0.
std::string lastTrackKey()
{
    const nlohmann::json* tempo = GameDataManager::getInstance()->getTempo();
    const std::string fallback = getTrackInfo(TempoTrackType::vesk1).key;
    if (tempo == nullptr || !tempo->is_object())
        return fallback;
    const auto found = tempo->find(SaveKeys::lastTrackSelected);
    if (found == tempo->end() || !found->is_string())
        return fallback;
    return found->get<std::string>();
}

} // namespace

std::vector<TrackSelectPopUp::TrackPageEntry> TrackSelectPopUp::pageEntries()
{
    std::vector<TrackPageEntry> entries;
    // The announced page is the one entry that is unavailable and carries a note; the others get
    // an empty note.
    for (int page = 0; page < pageCount; ++page) {
        const bool comingSoon = page == kComingSoonPage;
        entries.push_back({kPageTracks[static_cast<std::size_t>(page)], !comingSoon,
                           comingSoon ? LocManager::getInstance()->getText(TextKeys::tempo_trackComingSoon) : "",
                           comingSoon});
    }
    return entries;
}

std::vector<std::string> TrackSelectPopUp::pagePictures(const std::vector<TrackPageEntry>& entries)
{
    std::vector<std::string> pictures;
    for (const TrackPageEntry& entry : entries)
        for (std::string& picture : TrackPopUp::pictures(entry.track, entry.available, entry.comingSoon))
            pictures.push_back(std::move(picture));
    return pictures;
}

void TrackSelectPopUp::decodePicturesAhead()
{
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    // No callback is needed: the aim is to have the textures in the cache by the time init asks
    // for the same pictures.
    for (const std::string& picture : pagePictures(pageEntries()))
        cache->addImageAsync(picture, nullptr);
}

int TrackSelectPopUp::pageOfTrackKey(const std::string& key)
{
    for (int page = 0; page < pageCount; ++page) {
        if (getTrackInfo(kPageTracks[static_cast<std::size_t>(page)]).key == key)
            return page;
    }
    // One past the last page, so a stored key that matches no page stays distinct from page 0.
    return pageCount;
}

int TrackSelectPopUp::startPage(int lastIndex, bool firstView)
{
    return firstViewStartPage(lastIndex, firstView, pageCount);
}

bool TrackSelectPopUp::init(std::function<void(TempoTrackType)> callback, float unit, float tileSize)
{
    onTrackSelected = std::move(callback);
    const std::vector<TrackPageEntry> entries = pageEntries();
    const int lastIndex = pageOfTrackKey(lastTrackKey());

    GameDataManager* data = GameDataManager::getInstance();
    // Read before the counter goes up, otherwise no opening would count as the first. The member
    // keeps the answer for startPage here and for the slide in onShown.
    firstView = data->getPlayerStat(SaveKeys::seenTempoTrackSelect) < 1;
    data->incrementPlayerStat(SaveKeys::seenTempoTrackSelect);

    // Five 512 x 512 covers decoded one after another held up the frame the carousel opens in;
    // those not decoded ahead yet are decoded side by side.
    engine::Director::getInstance()->getTextureCache()->addImages(pagePictures(entries));

    std::vector<engine::Node*> pages;
    for (const TrackPageEntry& entry : entries) {
        TrackPopUp* page = createTrackPage(entry.track, entry.available, entry.note, entry.comingSoon);
        // Overwritten by each playable card, so it ends on the last one before the announcement:
        // vesk3 on page 3. It is set before the base class receives the pages, since onPageChanged
        // compares against it.
        if (!entry.comingSoon)
            newestTrackPage = page;
        pages.push_back(page);
    }
    HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages,
                                startPage(lastIndex, firstView), pageCount,
                                LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

TrackPopUp* TrackSelectPopUp::createTrackPage(TempoTrackType track, bool available, const std::string& note,
                                              bool comingSoon)
{
    auto* page = new TrackPopUp();
    // The card's own track argument is ignored in favour of currentTrack. The callback captures
    // this pager, so a card must not call it after the pager is gone.
    page->init(track, [this](TempoTrackType) { selectCurrentTrack(); }, available, note, comingSoon);
    // Gives up the creator's reference: whoever wants to keep the card has to retain it. init
    // passes the cards to the pager within the same call.
    page->autorelease();
    page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return page;
}

void TrackSelectPopUp::selectCurrentTrack()
{
    // The check matters because calling an empty std::function throws. The value passed is noTrack
    // until onPageChanged has seen a card.
    if (onTrackSelected)
        onTrackSelected(currentTrack);
}

engine::Color3B TrackSelectPopUp::getPageColor(engine::Node* page) const
{
    // The cast gives null for a null page as well as for another kind of node, so both end up
    // black.
    const auto* card = dynamic_cast<const TrackPopUp*>(page);
    return card != nullptr ? card->getBackdropColor() : engine::Color3B::BLACK;
}

void TrackSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    auto* card = dynamic_cast<TrackPopUp*>(page);
    // A page that is no track card leaves currentTrack at the card seen before it.
    if (card == nullptr)
        return;
    currentTrack = card->getTrack();
    // Seeing the newest track clears the menu's new-track note; the slot is saved later.
    if (card == newestTrackPage)
        (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::tempoTrackCount] = 4;
}

void TrackSelectPopUp::onShown()
{
    // The card in front is not told: the pager is still settling.
    PopUp::onShown();
    // Uses the answer stored by init; the saved counter has already gone up by now and would no
    // longer show a first view.
    slideBackSlowlyOnce(firstView);
}
