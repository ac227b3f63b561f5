#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"

namespace engine {
class Sprite;
}
namespace engine::ui {
class RichText;
}
enum class Rank : std::int32_t;

// One card of the casual mode's starting-rank carousel. Unlocked: the rank's title and badge,
// a button that picks the rank and one that opens the rank information pager. Locked: a lock
// and the carousel's text saying how to unlock it, and no button.
class RankPopUp : public BasicPopUp {
public:
    RankPopUp() = default;
    ~RankPopUp() override;

    // `lockedText` is rich-text markup. False only when the panel cannot be built.
    bool init(Rank rank, SkinType skin, std::function<void(Rank)> onSelect, bool unlocked,
              const std::string& lockedText);
    using BasicPopUp::init;

    Rank getRank() const { return rank; }
    engine::ui::RichText* getLockedText() const { return lockedTextNode; }
    engine::Sprite* getLock() const { return lock; }
    engine::Node* getBadgeNode() const { return badgeNode; }
    engine::Label* getRankTitleLabel() const { return rankTitle; }

private:
    void buildLocked(const std::string& lockedText);
    void buildUnlocked(std::function<void(Rank)> onSelect);
    void openInformation();

    Rank rank{};
    engine::ui::RichText* lockedTextNode = nullptr;
    engine::Sprite* lock = nullptr;
    engine::Node* badgeNode = nullptr;
    engine::Label* rankTitle = nullptr;
};

// The rank last picked in the starting-rank carousel, which the next casual run starts at.
// Kept for the process only; Bronze III until a pick.
void setLastSelectedRank(int rank);
int getLastSelectedRank();
