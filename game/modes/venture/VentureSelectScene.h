#pragma once

#include "game/app/TempoTrackType.h"
#include "game/board/BaseGameScene.h"
#include "game/board/GameMode.h"
#include "game/modes/tempo/TempoMode.h"

namespace engine {
class Scene;
}

// Where a run is chosen before it starts: the skin of a classic run, the starting rank and skin
// of a casual one, the track and mode of a tempo run, the pack and level of an explore episode.
// The board scene only hosts the pop-up stack: the backdrop is made opaque in the skin's colour
// so the board never shows, the mode's menu and chooser are stacked, and a final choice
// replaces the scene with the run. Once the player has dismissed every pop-up the main menu
// comes back.
class VentureSelectScene : public BaseGameScene {
public:
    // The two numbers are not read; any values give the same scene. A scene whose board cannot
    // be built comes back empty.
    static engine::Scene* createScene(int episode, int pack, GameMode mode);

    virtual bool init(int episode, int pack, GameMode mode);
    using BaseGameScene::init;

    // The tempo mode carousel's final choice: the first time, the tempo explanation comes first.
    void onTempoTrackSelected(TempoMode mode, TempoTrackType track);

    void goToMainMenu();
    void startClassicRun(SkinType skin);
    void startCasualRun(SkinType skin);
    void showExplorePacks();
    static void startTempoRun(TempoMode mode, TempoTrackType track);

    GameMode getMode() const { return _mode; }

    // Nothing is under way here: a turned or resized window lays the same choosers out again,
    // on the cards the player turned to.
    void onOrientationChanged() override;
    bool laysOutForNewSize() const override { return true; }

private:
    void stackChoosers();
    void showCasualInfo();
    void startRankedRun(GameMode mode, SkinType skin, int rank);

    GameMode _mode = GameMode::classic;
};
