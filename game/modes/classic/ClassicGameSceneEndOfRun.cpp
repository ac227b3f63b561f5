#include "game/modes/classic/ClassicGameScene.h"

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"

// A new run in a new scene: the ladder's saved rank (the next one after a rank-up), or the
// casual rank the player picked, keeping a skin chosen meanwhile.
void ClassicGameScene::restart()
{
    if (_restartStarted)
        return;
    Rank rank = getRunRank();
    if (gameMode == GameMode::casual) {
        if (valueOf(nextCasualRank) != 7)
            rank = nextCasualRank;
    } else if (rankedUp) {
        rank = nextRankInTier(rank);
    } else if (ownsRunRecord()) {
        rank = static_cast<Rank>(RankData::getSavedRank());
    }
    nlohmann::json config = makeRankGameSettings(rank, true);
    config[SaveKeys::changeToSkin] = static_cast<int>(_pendingSkin);
    if (_pendingSkin != LayoutMetrics::getInstance()->getCurrentSkin())
        config[SaveKeys::lastClearType] = static_cast<int>(lastClearType);
    config[SaveKeys::rankedUp] = rankedUp;
    _pendingSkin = static_cast<SkinType>(10);
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::classicGame(gameMode, config));
}

// The rank's bests are written by the end of the run.
void ClassicGameScene::recordRankBests() {}

void ClassicGameScene::updateGameOverOverlay(float /*dt*/) {}
