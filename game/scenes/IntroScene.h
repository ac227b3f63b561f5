#pragma once

#include "engine/scene/LayerColor.h"
#include "game/scenes/SkipListeners.h"

namespace engine {
class Scene;
namespace ui {
class VideoPlayer;
}
} // namespace engine

// The first screen of every process and the re-entry point after a save-slot switch: plays
// the intro film once per process, brings the saves and the language up, preloads the sheets
// the later scenes draw from, starts the cloud fetch of the save files and hands over to the
// maker's splash. A film that cannot play never holds the hand-over up: one that fails ends at
// once, and one that shows no new picture for stallSeconds, over frames of which none counts
// for more than longestStallStep, counts as ended.
class IntroScene : public engine::LayerColor {
public:
    static constexpr float stallSeconds = 2.0f;
    // The most one frame adds to the time without a new picture.
    static constexpr float longestStallStep = 0.1f;

    // At launch (true, false): film, cloud fetch, logo sheets and the whole splash. After a
    // slot switch (false, false): the saves are reloaded and the splash hands over at once.
    static engine::Scene* createScene(bool showLogos, bool secondFlag);

    ~IntroScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool isFirstViewing() const { return firstViewing; }
    engine::ui::VideoPlayer* getFilmPlayer() const { return filmPlayer; }
    bool hasSkipListeners() const { return skipListeners.isRegistered(); }
    bool isSceneReplaced() const { return sceneReplaced; }
    // The second creation argument: kept for the callers that pass it, acted on nowhere.
    bool getSecondFlag() const { return secondFlag; }

    // Set once the film has been started; the film plays at most once per process.
    static bool _videoPlayed;

    // The film that suits a window of width x height pixels: by the aspect first, then the
    // height; the earlier row wins a tie.
    static const char* chooseFilm(float width, float height);

    // Loads the sheets every later scene draws from, at once.
    static void preloadSheets();

private:
    IntroScene() = default;

    void playIntroVideo();
    void skip();
    bool isFilmPlaying(float dt);

    bool showLogos = false;
    bool sceneReplaced = false;
    bool secondFlag = false;
    bool cloudLoadPending = false;
    bool filmStarted = false;
    bool skipRequested = false;
    bool firstViewing = false;
    engine::ui::VideoPlayer* filmPlayer = nullptr;
    SkipListeners skipListeners;
    // The film's shown-picture count when it last moved, and the film time since.
    long lastShownFrames = -1;
    float stalledSeconds = 0.0f;
};
