#pragma once

#include <functional>
#include <vector>

#include "game/ui/PopUp.h"

namespace engine {
class Label;
}
class RoundedButton;
class RoundedRectangleShadowSprite;

// The puzzle mode's menu under a ribbon titled "menu". From the bottom: retry, puzzle select,
// in developer mode a test puzzle and the download, then options and home. With g the grid unit,
// t a tile of a four-column grid, W = 3t + 10g and q = (W - 12g) / 4, row k is centred
// 6g + (k + 0.5) q above the bottom and the panel is 27g + (R + 0.5) q high for R rows.
// It only hands each press to its action; it never pops itself.
class PuzzleMenuPopUp : public PopUp {
public:
    // False (nothing built) when the node cannot be initialised. The panel and title wear the
    // skin on screen, the rows the skin given.
    bool init(SkinType skin, std::function<void()> onHome, std::function<void()> onOptions,
              std::function<void()> onPuzzleSelect, std::function<void()> onDownload,
              std::function<void()> onTempPuzzle, std::function<void()> onRetry, float g, float t);
    using PopUp::init;

    // Covered or dragged, it cancels a press held on options or home; the other rows leave a
    // held press to the button, which cancels when the finger moves off it.
    void setOnTop(bool onTop) override;

    // Bottom first.
    const std::vector<RoundedButton*>& getRows() const { return rows; }
    // The presses a cover cancels: options, then home.
    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    RoundedRectangleShadowSprite* getPanel() const { return panel; }
    engine::Label* getTitleLabel() const { return titleLabel; }

private:
    std::vector<RoundedButton*> rows;
    std::vector<RoundedButton*> buttons;
    RoundedRectangleShadowSprite* panel = nullptr;
    engine::Label* titleLabel = nullptr;
};
