// The banner of a tempo run's speed change (or of a finished track): a thin line opens out to
// the sides, opens up into a band, a coloured stripe runs across it, the new level number or
// the track-complete text pops up with three streaks on each side, and after the show time the
// band closes again. The streaks run downwards for a slower speed and upwards (flipped) for a
// faster one. The tempo scene steps it, reads its progress and flags, and removes it.
#pragma once

#include <array>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"
#include "game/visual/Timer.h"

namespace engine {
class Label;
}

class RectangleSprite;
class SpeedLine;

class SpeedChangeEffect : public engine::Node {
public:
    static constexpr int kStreakCount = 6;
    // Where the stripe has run to when the number pops up and the streaks start.
    static constexpr float kPopProgress = 0.325f;

    // screen is the window in pixels; the band is a quarter of area's height; tileType picks
    // the skin's stripe colour; u is the scene's unit length; the band starts to close
    // showDuration seconds after construction.
    SpeedChangeEffect(engine::Size screen, engine::Size area, int number, bool flipped, int tileType,
                      bool showTrackComplete, float u, float showDuration);
    ~SpeedChangeEffect() override;

    void update(float dt) override;

    bool isFinished() const { return finished; }
    // From 0.65 of the show time on.
    bool isEnding() const { return ending; }
    // 0..1 over the show time.
    float getProgress() const;

    engine::Label* getLabel() const { return label; }
    float getLabelScale() const { return labelScale; }
    RectangleSprite* getStripe() const { return stripe; }
    const std::vector<SpeedLine*>& getStreaks() const { return streaks; }

private:
    void open(float dt);
    void runStripe(float dt);
    void spawnStreaks();
    void close(float dt);

    Timer openXTimer;
    Timer openYTimer;
    Timer closeYTimer;
    Timer closeXTimer;
    Timer showTimer;
    Timer endingTimer;
    Timer stripeTimer;
    Timer popTimer;
    RectangleSprite* stripe = nullptr;
    engine::Label* label = nullptr;
    std::vector<SpeedLine*> streaks;
    std::array<engine::Color3B, 3> streakColors;
    bool flipped = false;
    bool finished = false;
    bool ending = false;
    float width = 0.0f;
    float quarterHeight = 0.0f;
    float unit = 0.0f;
    float labelScale = 0.0f;
};
