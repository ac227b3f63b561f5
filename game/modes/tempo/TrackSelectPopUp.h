#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/app/TempoTrackType.h"
#include "game/ui/HorizontalSelectPopUp.h"

class TrackPopUp;

// The pager in which the player picks the music of a tempo run: one card per track in a fixed
// order and a last card announcing a track still to come. It opens on the track chosen last;
// the first time ever it opens one page further on and slides slowly back, to show that the
// cards swipe.
class TrackSelectPopUp : public HorizontalSelectPopUp {
public:
    // No page's track: the pager has not reported a page yet.
    static constexpr TempoTrackType noTrack = static_cast<TempoTrackType>(7);
    static constexpr int pageCount = 5;

    TrackSelectPopUp() = default;

    // onTrackSelected hears the track of the page in front whenever a card's select button is
    // released. The two sizes are the grid unit and the tile size of a four-column grid.
    bool init(std::function<void(TempoTrackType)> onTrackSelected, float unit, float tileSize);
    using HorizontalSelectPopUp::init;

    TrackPopUp* createTrackPage(TempoTrackType track, bool available, const std::string& note, bool comingSoon);
    // Reports the current page's track, whichever card's button was pressed.
    void selectCurrentTrack();
    // The card's backdrop colour; black for anything that is no track card.
    engine::Color3B getPageColor(engine::Node* page) const;

    void onPageChanged(engine::Node* page) override;
    void onShown() override;

    TempoTrackType getCurrentTrack() const { return currentTrack; }
    bool isFirstView() const { return firstView; }

    // The page the pager opens on: lastIndex is the page of the track chosen last (pageCount
    // when it has none); a first view starts one further on, wrapping to the first page. A
    // result outside the pages opens on the first page.
    static int startPage(int lastIndex, bool firstView);
    // The page of the track whose key was stored last; pageCount when no page has it.
    static int pageOfTrackKey(const std::string& key);
    // Has the cards' pictures decoded on the texture cache's loader thread, so the carousel
    // opens without decoding them: for the menu while tempo's card is in front.
    static void decodePicturesAhead();

private:
    struct TrackPageEntry {
        TempoTrackType track;
        bool available;
        std::string note;
        bool comingSoon;
    };
    static std::vector<TrackPageEntry> pageEntries();
    static std::vector<std::string> pagePictures(const std::vector<TrackPageEntry>& entries);

    std::function<void(TempoTrackType)> onTrackSelected;
    // The card of the newest track that can be played; seeing it clears the new-track note.
    TrackPopUp* newestTrackPage = nullptr;
    bool firstView = false;
    TempoTrackType currentTrack = noTrack;
};
