#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/scene/Node.h"

// The completion banner: an achievement's title over the running scene for two seconds, then
// gone. It takes no input. It shows only where it covers none of the scene's read-outs and
// buttons as they will stand once what is coming in has arrived (KeepClearAreas), nearest the
// top of the screen, and waits hidden until there is such a place (a pop-up pausing the run
// takes the read-outs away), or while the screen may turn into another (a run about to end).
// Once placed it stays while the screen builds around it; only a new screen over its place (a
// pop-up the player opens) moves it.
class GameCenterBanner : public engine::Node {
public:
    static constexpr float kDuration = 2.0f;

    // `delay` seconds pass before it looks for its place.
    static GameCenterBanner* create(const std::string& title, float delay = 0.0f);

    void onEnter() override;
    void update(float dt) override;

    bool isShowing() const { return _showing; }
    // Called once, when the banner has had its two seconds and leaves.
    void setOnFinished(std::function<void()> onFinished) { _onFinished = std::move(onFinished); }

    // The top-left corner of the highest place of `size` inside `screen` that meets none of the
    // areas, keeping `gap` from each; false when there is none.
    static bool findPlace(const engine::Size& size, const engine::Rect& screen, const std::vector<engine::Rect>& areas,
                          float gap, engine::Vec2* topLeft);
    // Whether the place keeps `gap` from each of the areas.
    static bool isClearOf(const engine::Rect& place, const std::vector<engine::Rect>& areas, float gap);

protected:
    bool initWithTitle(const std::string& title, float delay);

private:
    // What the running scene keeps clear: what its layers name, and the access point.
    std::vector<engine::Rect> keepClearAreas() const;
    // Whether a layer of the running scene may turn into another screen at any frame: the banner
    // then waits to take its first place, its time held.
    bool screenAboutToChange() const;
    // The first place from the top that leaves `areas` clear, as keepClearAreas() gives them.
    bool takePlace(const std::vector<engine::Rect>& areas);
    float gap() const;

    float _delay = 0.0f;
    float _remaining = kDuration;
    bool _showing = false;
    std::function<void()> _onFinished;
};
