/*
 * Chooses and loads a track's tempo file, turns it into the queue of levels to play, and works out
 * the zone times, heart goals and progress texts shown during a run. The order of calls matters:
 * loadTempoFile sets _tempoData, buildLevelQueue needs it and fills _levelQueue and _levelCount,
 * and applyCurrentLevel then puts the front entry into force. The zone and heart getters can be
 * called earlier, since they fall back to TempoFile defaults while _tempoData is null.
 */
#include "game/modes/tempo/TimeAttackGameScene.h"

#include <algorithm>
#include <cstdint>

#include "engine/content/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/modes/tempo/TempoFile.h"

std::string TimeAttackGameScene::chooseTempoFilePath() const
{
    return TempoFile::choosePath(getTrackInfo(_track).key, _tempoMode != TempoMode::infinite,
        [](const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); });
}

// Each path ends with _tempoData set, so the corrections can be logged after any of them. A file
// of exactly kMaxBytes is still read; one byte more is refused.
void TimeAttackGameScene::loadTempoFile()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = chooseTempoFilePath();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) {
        engine::printLog("%s: missing; playing the built-in levels", path.c_str());
        _tempoData = std::make_unique<TempoFile>(TempoFile::builtIn(path));
    } else if (files->getFileSize(full) > static_cast<std::int64_t>(TempoFile::kMaxBytes)) {
        // Refused before it is read.
        _tempoData = std::make_unique<TempoFile>(TempoFile::tooLarge(path));
    } else {
        _tempoData = std::make_unique<TempoFile>(TempoFile::fromText(files->getStringFromFile(full), path));
    }
    for (const std::string& line : _tempoData->getCorrections())
        engine::printLog("%s", line.c_str());
}

void TimeAttackGameScene::buildLevelQueue()
{
    GameDataManager* data = GameDataManager::getInstance();
    TempoFile::QueueOptions options;
    options.zen = _tempoMode == TempoMode::zen;
    options.steadySpeed = data->debugTempoSteadySpeed;
    options.fourMatchesPerLevel = data->debugTempoFourMatchesPerLevel;
    _levelQueue = _tempoData->buildLevelQueue(options);
    // Kept as the run's total, which completionPercent divides by; it does not follow later
    // changes to the queue.
    _levelCount = static_cast<int>(_levelQueue.size());
}

void TimeAttackGameScene::applyCurrentLevel()
{
    if (_levelQueue.empty())
        return;
    // The entry is read but not removed, so a second call restarts the same level with a fresh
    // zone timer.
    const LevelEntry& front = _levelQueue.front();
    _currentLevel = front;
    _levelMatchGoal = front.matches;
    _tempoTimer.restart(getSpeedZoneSeconds(front.speed));
    LocManager* loc = LocManager::getInstance();
    if (_speedLabel != nullptr) {
        std::string text = loc->getText(TextKeys::tempo_speedX, "");
        // Speeds count from zero: speed 0 is shown as 1.
        replaceAll(text, "[x]", std::to_string(front.speed + 1));
        _speedLabel->setString(text);
    }
    if (_levelLabel != nullptr)
        _levelLabel->setString(getLevelText());
}

std::string TimeAttackGameScene::getLevelText() const
{
    const std::string level = std::to_string(_levelIndex + 1);
    const std::string text = LocManager::getInstance()->getText(TextKeys::game_lvlX);
    // Both spellings of the placeholder are filled. The first pass inserts just a number, so it
    // cannot create a match for the second.
    return replacePlaceholder(replacePlaceholder(text, "[x]", level), "[X]", level);
}

float TimeAttackGameScene::getSpeedZoneSeconds(int speed) const
{
    return _tempoData != nullptr ? _tempoData->getSpeedZoneSeconds(speed) : TempoFile::kDefaultZoneSeconds;
}

int TimeAttackGameScene::getHeartChargeGoal(int heart) const
{
    return _tempoData != nullptr ? _tempoData->getHeartGoal(heart) : TempoFile::kDefaultHeartGoal;
}

int TimeAttackGameScene::completionPercent(int levelIndex, float levelProgressPct, int levelCount, bool completing)
{
    if (levelCount <= 0)
        return 0;
    // Each level is worth ten units. With index 3, 50 percent progress and 8 levels, 5 + 30 = 35
    // of 80 units give 43.75, cut to 43.
    const float done = (levelProgressPct / 100.0f) * 10.0f + static_cast<float>(levelIndex) * 10.0f;
    int pct = static_cast<int>(done / (static_cast<float>(levelCount) * 10.0f) * 100.0f);
    // Rounding down and this cap keep 100 for the moment the track is completing.
    if (!completing)
        pct = std::min(pct, 99);
    return std::clamp(pct, 0, 100);
}

std::string TimeAttackGameScene::getCompletionText() const
{
    return std::to_string(completionPercent(_levelIndex, _levelProgressPct, _levelCount, _trackCompleting));
}
