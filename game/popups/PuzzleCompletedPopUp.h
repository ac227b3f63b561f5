#pragma once

#include <functional>
#include <vector>

#include "game/ui/PopUp.h"

class RoundedButton;
namespace engine {
class Label;
class Sprite;
}

// The result card of a solved puzzle: the moves used in large digits with the word beside it,
// one to three filled stars that pop in one after another, and the buttons next and retry.
// It never pops itself: next opens the pack pager on top, retry replaces the scene.
class PuzzleCompletedPopUp : public PopUp {
public:
    PuzzleCompletedPopUp() = default;
    ~PuzzleCompletedPopUp() override;

    // g is the layout grid unit, tileSize the tile edge of a four-column grid. False, with
    // nothing built, only when the pop-up itself cannot be initialised.
    bool init(SkinType skin, int moves, int twoStarLimit, int threeStarLimit, std::function<void()> next,
        std::function<void()> retry, float g, float tileSize);
    using PopUp::init;

    // The springy pop-in of one node to the scale, after the delay in seconds.
    void animateInNode(engine::Node* node, float scale, float delay);
    // Losing the top cancels a half-pressed button.
    void setOnTop(bool onTop) override;

    // 1, plus one within each limit (a limit reached counts as within it).
    static int starCount(int moves, int twoStarLimit, int threeStarLimit);

    // Retry, then next.
    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    const std::vector<engine::Sprite*>& getStars() const { return stars; }
    int getFilledStarCount() const { return filledStars; }
    engine::Label* getMovesLabel() const { return movesLabel; }
    engine::Label* getMovesWord() const { return movesWord; }

private:
    void addTitle(const engine::Vec2& at, float row);
    void addMoves(int moves, const engine::Color3B& colour, float y, float row, float g);
    void addStars(int count, const engine::Color3B& colour, float row);

    std::vector<RoundedButton*> buttons;
    std::vector<engine::Sprite*> stars;
    int filledStars = 0;
    engine::Label* movesLabel = nullptr;
    engine::Label* movesWord = nullptr;
};
