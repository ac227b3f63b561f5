#pragma once

#include "engine/base/Color3B.h"
#include "game/ui/HorizontalSelectPopUp.h"

class VenturePackPopUp;

// The pack selector: one pack page per puzzle pack (puzzle variant) or per explore episode
// (explore variant). Opening it makes sure the first puzzle or level of the game is open to
// play. Either variant remembers every page it turns to under "selectedExplorePack", the explore
// variant's start page; the puzzle variant's start page is the pack the puzzle scene last stored
// ("lastPuzzlePack"), which the selector never writes. What the player starts
// from a page is the page's business. Nothing here writes to disk: the next save takes it.
class VenturePackSelectPopUp : public HorizontalSelectPopUp {
public:
    VenturePackSelectPopUp() = default;

    // A start page outside the pages opens the first. False when there is no pack to show.
    bool init(int startPage, bool isPuzzle, float g, float t);
    using HorizontalSelectPopUp::init;

    VenturePackPopUp* createPackPage(int pack);
    // A pack page's colour; black for anything else.
    engine::Color3B getPageColor(engine::Node* page) const;

    // The pages hear onShown and a swipe's release from the base, as every carousel's do.
    void onPageChanged(engine::Node* page) override;

    bool isPuzzleVariant() const { return isPuzzle; }

private:
    void openFirstItem() const;

    bool isPuzzle = false;
    float g = 0.0f;
    float t = 0.0f;
};
