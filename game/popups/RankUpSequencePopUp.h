#pragma once

#include <functional>
#include <string>

#include "game/ui/HorizontalSelectPopUp.h"

class SkinUnlockedPopUp;

// The modal carousel a classic run shows on reaching a new rank: the rank page, the new high
// score when there is one, one page per feature the rank brings and one per skin it unlocks.
// Every page but the skin pages moves on with Next. The carousel can be left once a skin page
// has been shown, or, when the rank unlocks no skin, once its last page has been reached.
class RankUpSequencePopUp : public HorizontalSelectPopUp {
public:
    RankUpSequencePopUp();

    // The two sizes go to the carousel unchanged. A score of 0 or less has no page. onFinished
    // runs when the carousel is popped and is the skin pages' "try later"; onSkin hears the
    // skin of a page's "apply now". A page whose panel cannot be made is left out. False only
    // when no page at all could be made.
    bool init(float width, float height, int highScore, std::function<void()> onFinished,
              std::function<void(SkinType)> onSkin, std::function<void()> unused);
    using HorizontalSelectPopUp::init;

    // A skin page: "apply now" hands the skin to onSkin (when set), "try later" runs done, which
    // is also the page's popped and removed callback. Null when its panel cannot be made.
    static SkinUnlockedPopUp* createNewSkinUnlocked(SkinType skin, std::function<void(SkinType)> onSkin,
                                                    std::function<void()> done, const std::string& unusedText);

    // A panel page's own backdrop colour; black for anything else.
    static engine::Color3B getPageColor(engine::Node* page);
    void onPageChanged(engine::Node* page) override;

private:
    bool hasSkinPage = false;
};
