#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/modes/classic/ClassicScoring.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"
#include "game/visual/SkinPalette.h"

namespace {

std::vector<int> intArray(const nlohmann::json& run, const std::string& key)
{
    std::vector<int> values;
    const auto it = run.find(key);
    if (it == run.end() || !it->is_array())
        return values;
    for (const nlohmann::json& value : *it)
        values.push_back(jsonToInt(value, 0));
    return values;
}

const nlohmann::json* slotMember(const std::string& key)
{
    const nlohmann::json& document = GameDataManager::getInstance()->slotSave;
    if (!document.is_object())
        return nullptr;
    const auto it = document.find(key);
    return it != document.end() && it->is_object() ? &*it : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The run record: what a continued run needs to go on where it stopped.

void ClassicGameScene::readPowerUpState(const nlohmann::json& run)
{
    powerUpLeftType = static_cast<PowerUpType>(jsonMemberInt(run, SaveKeys::powerUpLeftType, 8));
    powerUpMiddleType = static_cast<PowerUpType>(jsonMemberInt(run, SaveKeys::powerUpMiddleType, 8));
    powerUpRightType = static_cast<PowerUpType>(jsonMemberInt(run, SaveKeys::powerUpRightType, 8));
    powerUpLeftEnabled = jsonMemberBool(run, SaveKeys::powerUpLeftEnabled, false);
    powerUpMiddleEnabled = jsonMemberBool(run, SaveKeys::powerUpMiddleEnabled, false);
    powerUpRightEnabled = jsonMemberBool(run, SaveKeys::powerUpRightEnabled, false);
    powerUpSelected = std::max(0, jsonMemberInt(run, SaveKeys::powerUpSelected, 0));
    restoredPowerUpProgress = jsonMemberInt(run, SaveKeys::powerUpToClear, 0);
    restoredPowerUpGoal = jsonMemberInt(run, SaveKeys::powerUpToClearTotal, 0);
}

bool ClassicGameScene::restoreRun()
{
    const nlohmann::json* found = slotMember(gameMode == GameMode::casual ? SaveKeys::casualRun : SaveKeys::classicRun);
    if (found == nullptr || !found->contains(SaveKeys::score))
        return false;
    const nlohmann::json& run = *found;
    score = jsonMemberInt(run, SaveKeys::score, 0);
    submittedScore = jsonMemberInt(run, SaveKeys::submittedScore, 0);
    specialsCompleted = std::max(0, jsonMemberInt(run, SaveKeys::specialsCompleted, 0));
    startingLevel = jsonMemberInt(run, SaveKeys::startingLevel, 2);
    clearCounter = std::max(0, jsonMemberInt(run, SaveKeys::clearCounter, 0));
    clearRectCounter = std::max(0, jsonMemberInt(run, SaveKeys::clearRectCounter, 0));
    clearsToNextSpecial = jsonMemberInt(run, SaveKeys::clearsToNextSpecial, 0);
    // A record without a usable length would divide by it; the level's own length stands in.
    if (clearsToNextSpecial <= 0)
        clearsToNextSpecial = ClassicScoring::levelLength(specialsCompleted, gameMode);
    totalMatches = jsonMemberInt(run, SaveKeys::totalMatches, 0);
    lastClearType = static_cast<TileType>(jsonMemberInt(run, SaveKeys::lastClearType, 15));
    if (static_cast<int>(lastClearType) < 0 || static_cast<int>(lastClearType) > 4)
        lastClearType = TileType::square;
    bag = intArray(run, SaveKeys::bag);
    breatherBag = intArray(run, SaveKeys::breatherBag);
    playRankUpEffects = jsonMemberBool(run, SaveKeys::playRankUpEffects, false);
    if (gameMode == GameMode::casual)
        casualRank = static_cast<Rank>(jsonMemberInt(run, SaveKeys::runRank, valueOf(casualRank)));
    specialReady = clearCounter >= clearsToNextSpecial;
    readPowerUpState(run);
    powerUpsRestored = true;
    return true;
}

void ClassicGameScene::loadRankHighScore()
{
    if (!ownsRunRecord())
        return;
    GameDataManager* data = GameDataManager::getInstance();
    const nlohmann::json* record = gameMode == GameMode::casual ? data->getCasualRankRecord(getRunRank())
                                                                : data->getClassicRankRecord(getRunRank());
    if (record != nullptr)
        rankHighScore = jsonMemberInt(*record, SaveKeys::highScore, 0);
}

// Only the scene that owns the run record writes it: a guided level leaves the player's run,
// the saved rank and the rank records as they were.
void ClassicGameScene::saveGameState()
{
    BaseGameScene::saveGameState();
    if (!canSaveGame() || !ownsRunRecord() || (gameMode != GameMode::classic && gameMode != GameMode::casual))
        return;
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json& run = gameMode == GameMode::casual ? *data->getCasualRun() : *data->getClassicRun();
    run[SaveKeys::score] = score;
    run[SaveKeys::submittedScore] = submittedScore;
    run[SaveKeys::specialsCompleted] = specialsCompleted;
    run[SaveKeys::startingLevel] = startingLevel;
    run[SaveKeys::clearCounter] = clearCounter;
    run[SaveKeys::clearRectCounter] = clearRectCounter;
    run[SaveKeys::clearsToNextSpecial] = clearsToNextSpecial;
    run[SaveKeys::movesCompleted] = _moveCount;
    run[SaveKeys::timeSeconds] = _playTime;
    run[SaveKeys::totalMatches] = totalMatches;
    run[SaveKeys::lastClearType] = static_cast<int>(lastClearType);
    run[SaveKeys::runRank] = valueOf(getRunRank());
    run[SaveKeys::bag] = bag;
    run[SaveKeys::breatherBag] = breatherBag;
    run[SaveKeys::playRankUpEffects] = playRankUpEffects;
    for (SkinType skin : getRankSkinRewards(getRunRank()))
        data->setSkinUnlocked(skin, true);
    writePowerUpState(run);
    run[SaveKeys::isGameOver] = _runEnded;
    if (gameMode == GameMode::classic) {
        data->slotSave[SaveKeys::isGameOver] = _runEnded;
        data->slotSave.erase(SaveKeys::tutorialRun);
    }
    data->saveRunGrid([this](int row, int column) { return tileSaveRecord(row, column); }, _rows, _columns, gameMode);
    if (gameMode == GameMode::classic)
        RankData::getInstance()->save();
}
