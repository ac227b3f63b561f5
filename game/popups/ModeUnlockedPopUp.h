#pragma once

#include <functional>
#include <string>

#include "game/ui/ArrivalSound.h"
#include "game/ui/BasicPopUp.h"

namespace engine {
class Label;
class Sprite;
}

// What the tempo and casual offers share: play now and try later at the bottom, the mode's
// name at the top left, the cover between try later and the texts, and the announcement sound
// the first time the player meets it. The buttons only run their actions.
class ModeUnlockedPopUp : public BasicPopUp {
public:
    // Plays the arrival sound at the first activation only.
    void setActive(bool active) override;

    RoundedButton* getTryLaterButton() const { return tryLaterButton; }
    bool hasPlayedSound() const { return arrival.hasPlayed(); }

protected:
    // Play now (tile colour 0) under try later (tile colour 1).
    void addAnswerButtons(std::function<void()> onPlayNow, std::function<void()> onTryLater);
    // Adds the cover (when there is one) and grows the panel by its height and two button
    // heights, then the answers; returns the panel's height before them, which the final
    // height is counted from.
    float addCoverAndAnswers(engine::Sprite* cover, float coverHeight, std::function<void()> onPlayNow,
                             std::function<void()> onTryLater);
    // In the foreground colour, anchored middle left, wrapped at maxWidth when it is above 0.
    engine::Label* addLeftLabel(const std::string& text, int style, float size, float maxWidth,
                                const std::string& name);
    // The mode's name, its top 9 grid units under the panel's top, at the margin.
    engine::Vec2 headerPosition(const engine::Label* header) const;
    // The panel height that fits the cover between try later and texts reaching textDepth under
    // the header's top, with a clearance above and below the cover.
    float heightForCover(float coverHeight, float textDepth) const;
    // Centred between try later's top and the lowest text's bottom.
    void placeCover(engine::Sprite* cover, float textBottom) const;

    RoundedButton* tryLaterButton = nullptr;

private:
    ArrivalSound arrival;
};
