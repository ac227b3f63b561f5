#pragma once

#include <functional>
#include <vector>

class BasicPopUp;

// The announcement of reaching the rank after the one RankData holds, as the pages the player
// reads in turn: the rank reached, then the new best score (when above 0) and one page per
// feature the new rank brings. The skin pages are left to the caller, which shows them its own
// way. Every page's Next runs `next`. Built pages come back autoreleased; a page whose panel
// cannot be made is released and left out, so `rank` may be null.
struct RankUpPages {
    BasicPopUp* rank = nullptr;
    std::vector<BasicPopUp*> news;

    static RankUpPages create(int highScore, const std::function<void()>& next);
};
