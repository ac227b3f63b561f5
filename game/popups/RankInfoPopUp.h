#pragma once

#include <cstdint>
#include <functional>

#include "game/popups/WhatsNew.h"
#include "game/ui/HorizontalSelectPopUp.h"

class PopUp;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;

// A carousel about one rank: its progress page first (unless hidden), then one page per
// feature the rank brings. A set of fewer than three pages is laid out twice so that the
// carousel can wrap; the pips count one set.
class RankInfoPopUp : public HorizontalSelectPopUp {
public:
    // Makes the page that presents one feature of a rank, in information mode; `showNext` turns
    // the carousel on. The what's-new pop-up by default; null leaves the feature out.
    using FeaturePageMaker =
        std::function<PopUp*(WhatsNew item, Rank rank, SkinType skin, std::function<void()> showNext)>;
    // Returns the maker it replaces.
    static FeaturePageMaker setFeaturePageMaker(FeaturePageMaker maker);

    RankInfoPopUp() = default;
    ~RankInfoPopUp() override;

    // The four numbers go to the progress page unchanged. A pager that would have no page (the
    // progress hidden and no feature) shows the progress page after all. Always true.
    bool init(GameMode mode, Rank rank, bool hideProgress, int levelsCleared, int level, int highestLevel,
              float levelProgress, std::function<void()> onClosed);
    using HorizontalSelectPopUp::init;

    // A panel page's own backdrop colour; black for anything else.
    engine::Color3B getPageColor(engine::Node* page) const;
    void onPageChanged(engine::Node* page) override;
    void releasePage(engine::Node* page) override;

private:
    std::vector<engine::Node*> buildPageSet(GameMode mode, Rank rank, bool showProgress, int levelsCleared, int level,
                                            int highestLevel, float levelProgress);
};
