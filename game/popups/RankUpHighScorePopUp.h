#pragma once

#include <functional>

#include "game/ui/ArrivalSound.h"
#include "game/ui/BasicPopUp.h"

namespace engine {
class Label;
}

// The page of the rank-up chain that announces a new high score: "new high score" over the
// score in large digits, mirrored about the middle of the free panel, and a Next button. While
// it exists it asks for the Game Center access point, even covered or on a page not shown;
// only its destruction withdraws the request.
class RankUpHighScorePopUp : public BasicPopUp {
public:
    RankUpHighScorePopUp() = default;
    ~RankUpHighScorePopUp() override;

    // False, with nothing built, only when the panel cannot be made. onNext is the Next
    // button's action.
    bool init(SkinType skin, int score, std::function<void()> onNext);
    using BasicPopUp::init;

    // The arrival sound on the first activation; every call, either way, restates the request
    // to show the access point.
    void setActive(bool active) override;

    engine::Label* getPromptLabel() const { return prompt; }
    engine::Label* getScoreLabel() const { return scoreLabel; }
    // The point prompt and score are mirrored about.
    const engine::Vec2& getMirrorPoint() const { return mirror; }

private:
    ArrivalSound arrival;
    engine::Label* prompt = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Vec2 mirror;
};
