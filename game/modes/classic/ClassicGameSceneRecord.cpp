#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/MoveRecord.h"
#include "game/board/PowerUpRecord.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/modes/classic/ClassicScoring.h"
#include "game/modes/classic/ClassicTileBags.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "game/visual/SkinPalette.h"

namespace {

// Bounds a saved counter may take: far beyond any real run, low enough that the scoring and
// level arithmetic built on them never overflows.
constexpr int kMaxCount = 1000000000;
constexpr int kMaxLevels = 9999;

int countMember(const nlohmann::json& run, const std::string& key, int fallback = 0, int most = kMaxCount)
{
    return std::clamp(jsonMemberInt(run, key, fallback), 0, most);
}

// Only the kinds a bag deals; anything else would become a tile nobody can draw.
std::vector<int> bagMember(const nlohmann::json& run, const std::string& key)
{
    std::vector<int> values;
    const auto it = run.find(key);
    if (it == run.end() || !it->is_array())
        return values;
    for (const nlohmann::json& value : *it) {
        const int kind = jsonToInt(value, -1);
        if (kind == ClassicTileBags::plain || kind == ClassicTileBags::diagonalSplit ||
            kind == ClassicTileBags::connected || kind == ClassicTileBags::mystery ||
            kind == ClassicTileBags::straightSplit)
            values.push_back(kind);
    }
    return values;
}

std::vector<int> intArrayMember(const nlohmann::json& object, const std::string& key)
{
    std::vector<int> values;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return values;
    for (const nlohmann::json& value : *it)
        values.push_back(jsonToInt(value, 0));
    return values;
}

// The background and the special's colour take one of the four shapes.
TileType savedClearType(const nlohmann::json& run)
{
    const int type = jsonMemberInt(run, SaveKeys::lastClearType, static_cast<int>(TileType::square));
    return type >= 0 && type <= 4 ? static_cast<TileType>(type) : TileType::square;
}

bool isKnownSkin(int value)
{
    return getSkinInfo(static_cast<SkinType>(value)).id != "unknown";
}

const nlohmann::json* slotMember(const std::string& key)
{
    const nlohmann::json& document = GameDataManager::getInstance()->slotSave;
    if (!document.is_object())
        return nullptr;
    const auto it = document.find(key);
    return it != document.end() && it->is_object() ? &*it : nullptr;
}

// The one move a saved run can take back. A record that no move on this board could have left
// (another axis, a line off the grid, a shift that moves nothing) restores none: sliding it back
// would move the wrong line or reach past the grid. Whole turns of the line are dropped from the
// shift, which leaves the same board.
std::optional<MoveRecord> savedUndoMove(const nlohmann::json& run, int rows, int columns)
{
    MoveRecord record;
    record.axis = jsonMemberInt(run, SaveKeys::undoMoveDirection, -1);
    record.row = jsonMemberInt(run, SaveKeys::undoMoveI, 0);
    record.column = jsonMemberInt(run, SaveKeys::undoMoveJ, 0);
    if (record.axis != 0 && record.axis != 1)
        return std::nullopt;
    if (record.row < 0 || record.row >= rows || record.column < 0 || record.column >= columns)
        return std::nullopt;
    const int length = record.axis == 0 ? columns : rows;
    record.shift = jsonMemberInt(run, SaveKeys::undoMoveAmount, 0) % length;
    if (record.shift == 0)
        return std::nullopt;
    return record;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The run record: what a continued run needs to go on where it stopped.

void ClassicGameScene::loadPowerUpState(const nlohmann::json& run)
{
    const PowerUpRecord saved = PowerUpRecord::read(run);
    powerUpLeftType = saved.slots[PowerUpSlots::kLeft].type;
    powerUpMiddleType = saved.slots[PowerUpSlots::kMiddle].type;
    powerUpRightType = saved.slots[PowerUpSlots::kRight].type;
    powerUpLeftEnabled = saved.slots[PowerUpSlots::kLeft].charged;
    powerUpMiddleEnabled = saved.slots[PowerUpSlots::kMiddle].charged;
    powerUpRightEnabled = saved.slots[PowerUpSlots::kRight].charged;
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const PowerUpSlot& slot = saved.slots[static_cast<std::size_t>(i)];
        _rememberedSuper[i] = slot.super;
        // An empty box keeps the kind it showed; a charged one is given its kind below.
        _rememberedKinds[i] = slot.charged ? PowerUpType::none : slot.type;
    }
    // -1 (no slot charging) and anything off the three boxes charge the left box.
    powerUpSelected = saved.selected >= 0 && saved.selected < PowerUpSlots::kCount ? saved.selected : PowerUpSlots::kLeft;
    // A goal of 0 (a tutorial hand-over saves 0 of 0) takes the mode's own goal when the boxes
    // are built, with an empty box rather than a fraction of nothing.
    restoredPowerUpGoal = saved.goal;
    restoredPowerUpProgress = saved.progress;
}

bool ClassicGameScene::loadRun()
{
    const nlohmann::json* found = slotMember(gameMode == GameMode::casual ? SaveKeys::casualRun : SaveKeys::classicRun);
    const bool restored = found != nullptr && found->contains(SaveKeys::score);
    if (restored)
        readRunRecord(*found);
    readTutorialProgress();
    return restored;
}

void ClassicGameScene::readRunRecord(const nlohmann::json& run)
{
    // The board's size is known before its set-up: the saved undo record is checked against it.
    setGridSize();
    // What the record lacks reads as nothing done yet.
    forEachRunCounter(*this, [](const std::string&, int& value, int) { value = 0; });
    _playTime = 0.0f;
    readRunProgress(run);
    // A record without a usable length would divide by it; the level's own length stands in.
    if (clearsToNextSpecial <= 0)
        clearsToNextSpecial = ClassicScoring::levelLength(specialsCompleted, gameMode);
    startingLevel = countMember(run, SaveKeys::startingLevel, 2, kMaxLevels);
    playRankUpEffects = jsonMemberBool(run, SaveKeys::playRankUpEffects, false);
    const int noSkin = static_cast<int>(kNoPendingSkin);
    const int pendingSkin = jsonMemberInt(run, SaveKeys::changeToSkin, noSkin);
    changeToSkin = isKnownSkin(pendingSkin) ? pendingSkin : noSkin;
    totalMatches = countMember(run, SaveKeys::totalMatches);
    _matchCounters.lockedTiles = countMember(run, SaveKeys::lockedTileCount);
    _matchCounters.rowLockedTiles = countMember(run, SaveKeys::hLockedTileCount);
    _matchCounters.columnLockedTiles = countMember(run, SaveKeys::vLockedTileCount);
    _matchCounters.anyLockedTiles = countMember(run, SaveKeys::anyLockedTileCount);
    bag = bagMember(run, SaveKeys::bag);
    breatherBag = bagMember(run, SaveKeys::breatherBag);
    specialReady = clearCounter >= clearsToNextSpecial;
    lastClearType = savedClearType(run);
    if (gameMode == GameMode::casual)
        casualRank = static_cast<Rank>(std::clamp(jsonMemberInt(run, SaveKeys::runRank, valueOf(casualRank)), 0, 10));
    readUndoRecord(run);
    loadPowerUpState(run);
    powerUpsRestored = true;
    applySavedSkin(run);
    lastClearColour = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), lastClearType);
}

void ClassicGameScene::readUndoRecord(const nlohmann::json& run)
{
    _undoAvailable = false;
    if (!jsonMemberBool(run, SaveKeys::undoOkay, false))
        return;
    if (const std::optional<MoveRecord> move = savedUndoMove(run, _rows, _columns)) {
        _undoSlides.push_back(*move);
        _undoAvailable = true;
    }
}

// The run's skin becomes the slot's; the sounds follow a skin that changed.
void ClassicGameScene::applySavedSkin(const nlohmann::json& run)
{
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    const SkinType before = layout->getCurrentSkin();
    const int saved = jsonMemberInt(run, SaveKeys::runSelectedSkin, 0);
    const SkinType skin = isKnownSkin(saved) ? static_cast<SkinType>(saved) : before;
    layout->setCurrentSkin(skin, true);
    if (skin != before)
        AudioManager::getInstance()->reloadBanks(getSkinInfo(skin).family);
}

// The tutorial's progress lives in the player's statistics, read for new and continued runs
// alike.
void ClassicGameScene::readTutorialProgress()
{
    const nlohmann::json* stats = slotMember(SaveKeys::playerStats);
    if (stats == nullptr)
        return;
    levelUpTutorialsCompleted = intArrayMember(*stats, SaveKeys::levelUpTutorialsCompleted);
    if (gameMode != GameMode::classic)
        return;
    classicTutorialStep = std::max(0, jsonMemberInt(*stats, SaveKeys::classicTutorialStep, 0));
    advancedTutorialForMatch = jsonMemberBool(*stats, SaveKeys::advancedTutorialForMatch, false);
}

// The first classic run goes on with the tutorial's board, its score and its boxes.
void ClassicGameScene::loadTutorialRun()
{
    const nlohmann::json* run = slotMember(SaveKeys::tutorialRun);
    if (run == nullptr || !run->contains(SaveKeys::score))
        return;
    setGridSize();
    score = countMember(*run, SaveKeys::score);
    _moveCount = countMember(*run, SaveKeys::movesCompleted);
    clearCounter = countMember(*run, SaveKeys::clearCounter);
    lastClearType = savedClearType(*run);
    _undoSlides.clear();
    readUndoRecord(*run);
    loadPowerUpState(*run);
    powerUpsRestored = true;
    applySavedSkin(*run);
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
    if (_savePending || !ownsRunRecord() || (gameMode != GameMode::classic && gameMode != GameMode::casual))
        return;
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json& run = gameMode == GameMode::casual ? *data->getCasualRun() : *data->getClassicRun();
    writeRunRecord(run);
    for (SkinType skin : getRankSkinRewards(getRunRank()))
        data->setSkinUnlocked(skin, true);
    writePowerUpState(run);
    run[SaveKeys::isGameOver] = _runEnded;
    if (gameMode == GameMode::classic) {
        data->slotSave[SaveKeys::isGameOver] = _runEnded;
        writeTutorialProgress();
        data->slotSave.erase(SaveKeys::tutorialRun);
    }
    data->saveRunGrid([this](int row, int column) { return tileSaveRecord(row, column); }, _rows, _columns, gameMode);
    if (gameMode == GameMode::classic)
        RankData::getInstance()->save();
}

template <typename Scene, typename Visit>
void ClassicGameScene::forEachRunCounter(Scene& scene, Visit&& visit)
{
    visit(SaveKeys::score, scene.score, kMaxCount);
    visit(SaveKeys::submittedScore, scene.submittedScore, kMaxCount);
    visit(SaveKeys::specialsCompleted, scene.specialsCompleted, kMaxLevels);
    visit(SaveKeys::clearCounter, scene.clearCounter, kMaxCount);
    visit(SaveKeys::clearRectCounter, scene.clearRectCounter, kMaxCount);
    visit(SaveKeys::clearsToNextSpecial, scene.clearsToNextSpecial, kMaxCount);
    visit(SaveKeys::movesCompleted, scene._moveCount, kMaxCount);
    visit(SaveKeys::fourInARowCount, scene._fourCount, kMaxCount);
    visit(SaveKeys::unsplitCount, scene._unsplitCount, kMaxCount);
    visit(SaveKeys::uncoveredCount, scene._matchCounters.uncovered, kMaxCount);
    visit(SaveKeys::disconnectedCount, scene._matchCounters.disconnected, kMaxCount);
}

void ClassicGameScene::writeRunProgress(nlohmann::json& run) const
{
    forEachRunCounter(*this, [&run](const std::string& key, int value, int) { run[key] = value; });
    run[SaveKeys::timeSeconds] = _playTime;
    run[SaveKeys::runSelectedSkin] = static_cast<int>(LayoutMetrics::getInstance()->getCurrentSkin());
    run[SaveKeys::lastClearType] = static_cast<int>(lastClearType);
}

void ClassicGameScene::readRunProgress(const nlohmann::json& run)
{
    forEachRunCounter(*this,
        [&run](const std::string& key, int& value, int most) { value = countMember(run, key, value, most); });
    _playTime = std::clamp(jsonMemberFloat(run, SaveKeys::timeSeconds, _playTime), 0.0f, 1.0e9f);
}

void ClassicGameScene::writeRunRecord(nlohmann::json& run) const
{
    writeRunProgress(run);
    run[SaveKeys::startingLevel] = startingLevel;
    run[SaveKeys::totalMatches] = totalMatches;
    run[SaveKeys::runRank] = valueOf(getRunRank());
    run[SaveKeys::bag] = bag;
    run[SaveKeys::breatherBag] = breatherBag;
    writeUndoRecord(run);
    run[SaveKeys::playRankUpEffects] = playRankUpEffects;
    run[SaveKeys::changeToSkin] = static_cast<int>(_pendingSkin);
    run[SaveKeys::lockedTileCount] = _matchCounters.lockedTiles;
    run[SaveKeys::hLockedTileCount] = _matchCounters.rowLockedTiles;
    run[SaveKeys::vLockedTileCount] = _matchCounters.columnLockedTiles;
    run[SaveKeys::anyLockedTileCount] = _matchCounters.anyLockedTiles;
}

void ClassicGameScene::writeTutorialProgress() const
{
    nlohmann::json& stats = *GameDataManager::getInstance()->getPlayerStats();
    stats[SaveKeys::levelUpTutorialsCompleted] = levelUpTutorialsCompleted;
    stats[SaveKeys::classicTutorialStep] = classicTutorialStep;
    stats[SaveKeys::advancedTutorialForMatch] = advancedTutorialForMatch;
}
