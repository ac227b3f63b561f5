// The results of an ended run and the one announcement that may follow them. A touch on the
// ended board asks for them, so they may be built more than once in a scene.
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LocManager.h"
#include "game/app/TempoTrackType.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/StatLines.h"
#include "game/ui/PopUpManager.h"

// Lines of the later ranks' features appear from the rank that brings the feature.
std::vector<std::string> ClassicGameScene::buildStatLines() const
{
    const LocManager* loc = LocManager::getInstance();
    std::string modeName = loc->getText(TextKeys::mode_classic, "");
    if (gameMode == GameMode::casual)
        modeName = loc->getText(TextKeys::mode_casual, "casual");
    const Rank rank = getRunRank();
    const int rankValue = valueOf(rank);
    const auto text = [loc](const char* key) { return loc->getText(key, ""); };
    StatLines lines;
    lines.add(text(TextKeys::stat_scoreX), score);
    lines.add("mode: [x]", modeName);
    lines.add(text(TextKeys::stat_rankX), getRankTitle(rank));
    lines.add(text(TextKeys::stat_rankBestScoreX), std::max(score, rankHighScore));
    lines.add(text(TextKeys::stat_levelsClearedX), specialsCompleted);
    lines.add(text(TextKeys::stat_movesX), _moveCount);
    lines.add(text(TextKeys::stat_clearsX), totalMatches);
    lines.add(text(TextKeys::stat_fourInARowX), _fourCount);
    lines.add(text(TextKeys::stat_lockedTilesClearedX), _matchCounters.lockedTiles);
    if (rankValue >= 3)
        lines.add(text(TextKeys::stat_unsplitX), _unsplitCount);
    if (rankValue >= 4)
        lines.add(text(TextKeys::stat_disconnectedX), _matchCounters.disconnected);
    if (rankValue >= 5)
        lines.add(text(TextKeys::stat_uncoveredX), _matchCounters.uncovered);
    return lines.take();
}

// A classic run shows the slot's best classic score; a stored value that is not a number
// leaves the rank's best in its place.
int ClassicGameScene::resultsBestScore() const
{
    if (gameMode != GameMode::classic)
        return rankHighScore;
    const nlohmann::json* classic = GameDataManager::getInstance()->getClassic();
    return classic != nullptr ? jsonMemberInt(*classic, SaveKeys::highScore, rankHighScore) : rankHighScore;
}

void ClassicGameScene::pushGameOverPopUp()
{
    if (_popUpManager == nullptr)
        return;
    GameDataManager* data = GameDataManager::getInstance();
    const bool checkLeaderboard = data->isDebugLeaderboard() || lastResultsScore < score;
    float levelFraction = clearsToNextSpecial > 0
        ? static_cast<float>(clearCounter) / static_cast<float>(clearsToNextSpecial) : 1.0f;
    if (classicTutorialStep >= 24 && classicTutorialStep <= 30)
        levelFraction = static_cast<float>(tutorialUnsplitCount) * 0.25f;
    // The leaderboard values are the ones read at the last score report.
    _popUpManager->pushGameOver(gameMode, static_cast<TempoMode>(0), static_cast<TempoTrackType>(0), score,
        rankHighScore, resultsBestScore(), allTimeScore, weeklyScore, dailyScore, runRankProgress(levelFraction),
        std::min(levelFraction, 1.0f), [this] { onPlayAgain(); }, specialsCompleted, buildStatLines(),
        checkLeaderboard);
    pushResultsAnnouncement();
    lastResultsScore = score;
}

// Tempo first, from Bronze III on. The casual mode is only suggested to a classic player who
// has already been given a skin by this scene; a casual run announces neither it nor a skin.
void ClassicGameScene::pushResultsAnnouncement()
{
    GameDataManager* data = GameDataManager::getInstance();
    const int rank = valueOf(getRunRank());
    if (rank >= 2 && data->getPlayerStat(SaveKeys::seenTempoUnlocked) <= 0 &&
        data->getPlayerStat(SaveKeys::seenTempoTrackSelect) <= 0) {
        _popUpManager->pushTempoModeUnlocked(static_cast<TempoTrackType>(0),
            [this] { onModeAnnouncementAnswered(GameMode::tempo, true); },
            [this] { onModeAnnouncementAnswered(GameMode::tempo, false); }, true);
        return;
    }
    if (!skinUnlockShown) {
        pushLevelSkinAnnouncement();
        return;
    }
    if (gameMode != GameMode::classic || rank < 3 || data->getPlayerStat(SaveKeys::playedCasualMode) > 0 ||
        data->getPlayerStat(SaveKeys::seenCasualMode) > 0)
        return;
    auto* announcement = new CasualModeUnlockedPopUp();
    const bool built = announcement->init([this] { onModeAnnouncementAnswered(GameMode::casual, true); },
        [this] { onModeAnnouncementAnswered(GameMode::casual, false); });
    announcement->setModal(true);
    _popUpManager->pushIfBuilt(announcement, built, 0);
}

// The first skin the rank's levels have earned and the player does not have yet; a scene
// announces at most one.
bool ClassicGameScene::pushLevelSkinAnnouncement()
{
    if (gameMode != GameMode::classic)
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    for (const LevelSkinReward& reward : getRankLevelSkinRewards(getRunRank())) {
        if (reward.levels > specialsCompleted || data->isSkinUnlocked(reward.skin))
            continue;
        skinUnlockShown = true;
        const SkinType skin = reward.skin;
        auto* announcement = new SkinUnlockedPopUp();
        const bool built = announcement->init(skin, [this, skin] { onLevelSkinApplied(skin); }, nullptr);
        announcement->setModal(true);
        _popUpManager->pushIfBuilt(announcement, built, 0);
        return true;
    }
    return false;
}
