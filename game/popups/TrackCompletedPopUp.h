#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"

enum class TempoMode : std::int32_t;
enum class TempoTrackType : std::int32_t;
namespace engine {
class Label;
class Sprite;
}
class RectangleSprite;

// The end of a finite or zen tempo track: "track complete", a crown of six tinted pieces with
// the track's name underlined beside it, the cover of the mode played with its name below, and
// one "great" button. It never pops itself: the tempo scene's callback decides what follows.
class TrackCompletedPopUp : public BasicPopUp {
public:
    TrackCompletedPopUp() = default;
    ~TrackCompletedPopUp() override;

    // Built in the track's skin, with the summary sound. False, with nothing built, only when the
    // panel cannot be made; a track outside the table builds from its fallback row.
    bool init(TempoTrackType track, TempoMode mode, std::function<void()> onGreat);
    using BasicPopUp::init;

    // Box, top, bottom, then the three lines; null where a picture is missing.
    const std::array<engine::Sprite*, 6>& getCrown() const { return crown; }
    engine::Label* getNameLabel() const { return nameLabel; }
    RectangleSprite* getUnderline() const { return underline; }
    engine::Sprite* getCover() const { return cover; }
    engine::Label* getModeLabel() const { return modeLabel; }

private:
    void addCrown(const engine::Vec2& at);
    void addTrackName(const std::string& name, const engine::Vec2& crownAt, float panelWidth);
    void addModeCover(TempoMode mode, float panelWidth);

    std::array<engine::Sprite*, 6> crown{};
    engine::Label* nameLabel = nullptr;
    RectangleSprite* underline = nullptr;
    engine::Sprite* cover = nullptr;
    engine::Label* modeLabel = nullptr;
};
