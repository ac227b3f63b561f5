#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/ui/ArrivalSound.h"
#include "game/ui/BasicPopUp.h"

class AttentionLineEffect;
enum class Rank : std::int32_t;

// Announces the rank a classic run has just reached: the new rank's badge inside a ring of
// shooting lines, its title, a header and a Next button. Building it reports the new rank's
// achievement. It never pops itself; the Next action decides what follows.
class RankUpPopUp : public BasicPopUp {
public:
    RankUpPopUp() = default;
    ~RankUpPopUp() override;

    // `rank` is the rank that was left; the pop-up shows the one after it. `unlocked` picks the
    // "rank unlocked" header over "ranked up".
    bool init(SkinType skin, Rank rank, bool unlocked, std::function<void()> onNext);
    using BasicPopUp::init;

    // Steps the ring only.
    void update(float dt) override;
    // The arrival sound, once: on the first showing while active.
    void onShown() override;

    // The achievement name of reaching a rank; empty for ranks that have none.
    static std::string getAchievementSuffix(Rank newRank);

    AttentionLineEffect* getRingEffect() const { return ringEffect; }
    engine::Label* getRankTitleLabel() const { return rankTitle; }
    engine::Node* getBadgeNode() const { return badgeNode; }

private:
    ArrivalSound arrival;
    AttentionLineEffect* ringEffect = nullptr;
    engine::Label* rankTitle = nullptr;
    engine::Node* badgeNode = nullptr;
};
