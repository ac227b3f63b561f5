#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/visual/SkinType.h"

class RankPopUp;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;

// The chooser of the rank a casual run starts at: one card per rank from Bronze I to Silver III,
// each open once the player has reached it (in casual or ranked classic), the others saying
// how to unlock them. Every card wears the skin in use. It opens on the start rank, the first
// time either this or the skin carousel is ever opened one page further on, sliding slowly
// back. It reports the rank in front when that card's choose button is released, and stays open.
class RankSelectPopUp : public HorizontalSelectPopUp {
public:
    static constexpr int pageCount = 6;

    RankSelectPopUp() = default;

    // The two sizes are the grid unit and the tile size of a four-column grid. The mode is the
    // one the carousel is opened for; nothing depends on it. Always true.
    bool init(Rank start, std::function<void(Rank)> onSelect, GameMode mode, float unit, float tileWidth);
    using HorizontalSelectPopUp::init;

    RankPopUp* createRankPopup(Rank rank, SkinType skin, bool unlocked, const std::string& lockText);
    // Names the rank and the classic mode, both bold and highlighted.
    static std::string getLockText(Rank rank);
    // The card's backdrop colour; black for anything that is no rank card.
    static engine::Color3B getPageColor(engine::Node* page);
    // Every card's choose button ends here: the rank reported is the one in front.
    void onCardSelected();
    // The highest rank the player has reached: casual's record or the saved classic rank.
    static int highestReachedRank();

    void onPageChanged(engine::Node* page) override;
    void onShown() override;

    Rank getCurrentRank() const { return currentRank; }
    GameMode getGameMode() const { return gameMode; }
    bool isShowingHint() const { return showHint; }

private:
    std::function<void(Rank)> onSelect;
    GameMode gameMode{3};
    Rank currentRank{};
    bool showHint = false;
};
