#pragma once

#include <functional>

#include "game/ui/HorizontalSelectPopUp.h"

// The options carousel: an options page and a gameplay page, each listed twice (A, B, A, B)
// under two pips so the current page always has a neighbour of the other kind on both sides.
class OptionsSelectPopUp : public HorizontalSelectPopUp {
public:
    OptionsSelectPopUp() = default;

    // Always true: a page whose panel failed stays in the carousel as an empty page.
    bool init(SkinType skin, std::function<void()> onSfxToggle, std::function<void()> onCredits,
              std::function<void()> onSaveData, std::function<void()> onLanguage);
    using HorizontalSelectPopUp::init;

    // A swipe that starts over a page cancels the press on its rows.
};
