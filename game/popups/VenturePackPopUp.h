#pragma once

#include <functional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Color3B.h"
#include "game/board/TileType.h"
#include "game/ui/PopUp.h"
#include "game/visual/Timer.h"

namespace engine {
class Label;
}
class PuzzleSelectButton;
class SimpleButton;

// One page of the pack selector: a puzzle pack or an explore episode as a grid of level boxes in
// three columns, laid out as a snake path (left to right, then right to left on the next row)
// joined by short strips. Shown, it plays every status change since it was last seen, one box
// after another a quarter second apart, and commits the changes to the save; a change that
// completes the pack moves the selector on to the next pack, or, after the last puzzle pack,
// congratulates the player and leads home. A box starts its puzzle, or opens the episode's level
// carousel, whose play button starts the level by its "gameType".
class VenturePackPopUp : public PopUp {
public:
    static constexpr float kStepSeconds = 0.25f;

    VenturePackPopUp() = default;
    ~VenturePackPopUp() override;

    // The int and the two callbacks are the selector's and are not used. With u the grid unit and
    // t a tile of a four-column grid the page is (3t + 10u) wide. False (nothing built) when the
    // node cannot be initialised.
    bool init(int pack, int unused, std::function<void()> first, std::function<void()> second, bool puzzleMode,
              float unit, float tileSize);
    using PopUp::init;

    void onButtonReleased(SimpleButton* button);
    // The explore level carousel's play: starts the level (its tile types are not needed here).
    void onLevelChosen(int level, TileType colorA, TileType colorB);
    // "gameType" 1 plays as the guided classic level, anything else (absent included) as a
    // score-limit level. Whether the scene was replaced.
    static bool startLevel(int episode, int level, const nlohmann::json& levelObject);

    void update(float dt) override;
    // Covered, no box can be pressed; uncovered, every box that is not locked can be again.
    void setOnTop(bool onTop) override;
    void releaseButtons() override;
    void onShown() override;

    bool isPuzzleMode() const { return puzzleMode; }
    int getPack() const { return pack; }
    SkinType getPackSkin() const { return skin; }
    // Row by row, each row as it reads on screen from the left.
    const std::vector<PuzzleSelectButton*>& getButtons() const { return buttons; }
    // The strips between boxes, in the order they were made.
    const std::vector<engine::Node*>& getConnectors() const { return connectors; }
    engine::Label* getTitleLabel() const { return titleLabel; }

private:
    struct Cell {
        int status = 0;
        int prevStatus = 0;
        int stars = 0;
        // The changes shown up to and including this cell: its box waits for those before it.
        int changesUpTo = 0;
    };

    Cell readCell(int index) const;
    void addTitle(const engine::Size& size, float u, float ribbonHeight);
    void addBoxes(float titleY, float u, float boxSize, int rows, const std::vector<Cell>& read);
    void addConnector(const engine::Vec2& at, float length, float u, bool vertical);
    void commitCell(int index);
    void advancePager();
    void congratulate();

    bool puzzleMode = false;
    int pack = 0;
    // No skin uses this value: the page has not been built.
    SkinType skin = static_cast<SkinType>(10);
    int levelCount = 0;
    int lastPuzzlePack = 0;
    int lastPuzzleIndex = 0;
    std::vector<PuzzleSelectButton*> buttons;
    // The cells of the boxes, in the boxes' order.
    std::vector<Cell> cells;
    std::vector<engine::Node*> connectors;
    engine::Label* titleLabel = nullptr;
    bool packJustCompleted = false;
    int changeCount = 0;
    Timer advanceTimer;
    Timer congratulationsTimer;
};
