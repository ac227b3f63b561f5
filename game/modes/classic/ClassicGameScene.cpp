#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/popups/ClassicDebugPopUp.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillToggle.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"

namespace {

bool isTierTop(Rank rank)
{
    const Rank next = nextRank(rank);
    return valueOf(next) == 7 || valueOf(next) == 11;
}

} // namespace

engine::Scene* ClassicGameScene::createScene(GameMode mode, const nlohmann::json& config)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new ClassicGameScene();
    if (!layer->init(mode, config)) {
        delete layer;
        return scene;
    }
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

ClassicGameScene::ClassicGameScene() = default;
ClassicGameScene::~ClassicGameScene() = default;

Rank ClassicGameScene::getRunRank() const
{
    if (gameMode == GameMode::casual || !ownsRunRecord())
        return casualRank;
    return RankData::getInstance()->rank;
}

bool ClassicGameScene::needsMysteryTileTutorial() const
{
    return getRunRank() == Rank::SilverIII && GameDataManager::getInstance()->getPlayerStat("didMysteryTileTutorial") < 1;
}

// Every key reads with its default: a configuration of another shape is a plain new run.
void ClassicGameScene::readConfiguration(const nlohmann::json& config)
{
    newGame = jsonMemberBool(config, SaveKeys::newGame, true);
    fromTutorial = jsonMemberBool(config, SaveKeys::fromTutorial, false);
    newTileMode = jsonMemberInt(config, "newTileMode", 1);
    changeToSkin = jsonMemberInt(config, SaveKeys::changeToSkin, 10);
    rankedUp = jsonMemberBool(config, SaveKeys::rankedUp, false);
    casualRank = static_cast<Rank>(jsonMemberInt(config, SaveKeys::configRank, 0));
}

// A new run replaces the mode's run record. Only the scene that owns the record touches it or
// the ladder's rank: a guided level played on this board must leave the player's run alone.
void ClassicGameScene::startNewRunRecord()
{
    if (!ownsRunRecord() || (gameMode != GameMode::classic && gameMode != GameMode::casual))
        return;
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json& document = data->slotSave;
    const std::string& key = gameMode == GameMode::casual ? SaveKeys::casualRun : SaveKeys::classicRun;
    if (document.is_object() && document.contains(key)) {
        const int version = jsonMemberInt(document, SaveKeys::saveVersion, 0);
        document.erase(key);
        nlohmann::json* run = gameMode == GameMode::casual ? data->getCasualRun() : data->getClassicRun();
        (*run)[SaveKeys::saveVersion] = version;
    }
    if (gameMode == GameMode::casual) {
        data->incrementPlayerStat(SaveKeys::playedCasualMode);
        return;
    }
    if (rankedUp) {
        rankedUp = false;
        playRankUpEffects = true;
        RankData::setSavedRank(valueOf(casualRank));
        // The new rank's rewards: the skins page opens on the newest of them.
        for (SkinType skin : getRankSkinRewards(casualRank))
            unlockSkinToShow(skin);
    }
    RankData::getInstance()->setRank(casualRank);
}

bool ClassicGameScene::init(GameMode mode, const nlohmann::json& config)
{
    gameMode = mode;
    readConfiguration(config);
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    GameDataManager* data = GameDataManager::getInstance();
    if (gameMode == GameMode::classic && leaderboard->isAuthenticated())
        leaderboard->fetchLeaderboard(static_cast<int>(gameMode), static_cast<TempoTrackType>(0));
    if (fromTutorial || data->getPlayerStat(SaveKeys::seenTutorialAchievement) <= 0) {
        tutorialAchievementPending = true;
        leaderboard->authenticatePlayer(false);
    }

    if (!newGame)
        newGame = !loadRun();
    bool rankUpSave = false;
    if (newGame) {
        const bool wasRankedUp = rankedUp && gameMode == GameMode::classic && ownsRunRecord();
        startNewRunRecord();
        rankUpSave = wasRankedUp;
    }
    // The flag only starts a classic new run's rank-up effects; left set, it would hold the
    // board busy and refuse every save of a casual or continued run.
    rankedUp = false;
    loadRankHighScore();

    _dropNewTiles = newTileMode;
    _pendingSkin = static_cast<SkinType>(changeToSkin);
    if (!BaseGameScene::init(config))
        return false;

    AudioManager::getInstance()->setAmbientSession(true);
    setUpNewRunDefaults();
    if (fromTutorial)
        takeOverTutorialBoard();
    createHud();
    createRunPowerUps();
    placeRectLineFill();
    createLevelLine();
    applyClearTypeBackground();
    _tilePulseClock.restart(0.6f);
    createRankDisplay();

    if (gameMode == GameMode::casual) {
        nlohmann::json& casual = *data->getCasual();
        if (jsonMemberInt(casual, SaveKeys::highestRank, 0) < valueOf(casualRank))
            casual[SaveKeys::highestRank] = valueOf(casualRank);
    }
    if (getRunRank() == Rank::BronzeI)
        setPowerUpsVisible(false);
    createGameModeLabel();
    if (leaderboard->isAuthenticated())
        leaderboard->fetchLeaderboard(static_cast<int>(gameMode), static_cast<TempoTrackType>(0));
    registerEventListeners();

    if (rankUpSave) {
        const bool previous = forceSave;
        forceSave = true;
        saveGameState();
        forceSave = previous;
    }
    fromTutorial = false;
    return true;
}

void ClassicGameScene::registerEventListeners()
{
    addCustomEventListener(SaveKeys::statusBarUpdated, [this](engine::EventCustom*) { onStatusBarUpdated(); });
    // Going to the background (or closing the window) saves the slot and pushes it: the run as
    // it stands now goes into the document first.
    addCustomEventListener(SaveKeys::onApplicationResignFocus, [this](engine::EventCustom*) { saveGameState(); });
    // The developer panel asks through events, so they do nothing while another scene runs;
    // only a developer build listens at all.
    if (!GameDataManager::getInstance()->isDeveloperMode())
        return;
    addCustomEventListener(ClassicDebugPopUp::kGetPowersEvent, [this](engine::EventCustom*) { debugGetPowers(false); });
    addCustomEventListener(ClassicDebugPopUp::kGetSuperPowersEvent,
        [this](engine::EventCustom*) { debugGetPowers(true); });
    addCustomEventListener(ClassicDebugPopUp::kFillUpMatchesEvent, [this](engine::EventCustom*) { debugFillUpMatches(); });
}

// Every grant points the charging slot at its box first, so the three boxes fill in turn.
void ClassicGameScene::debugGetPowers(bool super)
{
    const auto grantTo = [this](int slot, PowerUpType type) {
        _powerUpSlots.charging = slot;
        grantPowerUp(type);
    };
    if (super) {
        grantTo(PowerUpSlots::kLeft, PowerUpType::addAll);
        grantTo(PowerUpSlots::kMiddle, PowerUpType::destroyAll);
        grantTo(PowerUpSlots::kRight, PowerUpType::swapAll);
    } else {
        grantTo(PowerUpSlots::kLeft, static_cast<PowerUpType>(randomInt(0, 3)));
        grantTo(PowerUpSlots::kMiddle, randomInt(0, 1) == 1 ? PowerUpType::destroy : PowerUpType::add);
        grantTo(PowerUpSlots::kRight, randomInt(0, 1) == 1 ? PowerUpType::swapHorizontal : PowerUpType::swapVertical);
    }
    if (_popUpManager != nullptr)
        _popUpManager->popAllPopUps();
}

void ClassicGameScene::onEnter()
{
    BaseGameScene::onEnter();
    if (mayBringALesson())
        Snake::holdSheetsAhead(lessonSheetsAhead);
    AudioManager* audio = AudioManager::getInstance();
    audio->stopSound(133, false);
    audio->playMusic(133);
}

void ClassicGameScene::setGridSize()
{
    _rows = 4;
    _columns = 4;
}

// The scene is rebuilt for the new size from the run as saved now. The rebuilt scene always
// restores (a copy saying "new game" would erase the run being played) and must not repeat a
// rank-up or a tutorial hand-over. A save refused mid-refill or mid-level-up would lose the
// last moves, a pop-up open over the run would be lost with the old scene, and a lesson's
// step, its count and its words live only in this scene, so the rebuild waits for the first
// idle frame that may save once the mascot has left; until then the shell keeps the old
// picture.
void ClassicGameScene::onOrientationChanged()
{
    // The rebuilt scene holds them again, decoded for its own size.
    lessonSheetsAhead.releaseAll();
    orientationRebuildPending = true;
    rebuildForOrientationWhenSaved();
}

bool ClassicGameScene::mayLayOutNow()
{
    return !BaseGameScene::isBusy() && canSaveGame() && _snake == nullptr;
}

void ClassicGameScene::rebuildForOrientationWhenSaved()
{
    if (!orientationRebuildPending || !mayLayOutNow())
        return;
    orientationRebuildPending = false;
    saveGameState();
    nlohmann::json config = getConfig().is_object() ? getConfig() : nlohmann::json::object();
    config[SaveKeys::newGame] = false;
    config.erase(SaveKeys::rankedUp);
    config.erase(SaveKeys::fromTutorial);
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::classicGame(gameMode, config));
}

void ClassicGameScene::onStatusBarUpdated()
{
    if (rankButton == nullptr)
        return;
    const engine::Vec2 position = getTopLeftCornerPosition(rankButton->getContentSize());
    rankButton->setPosition(position);
    if (levelCirclesNode != nullptr)
        levelCirclesNode->setPosition(position);
    if (levelLabel != nullptr)
        levelLabel->setPosition(levelLabelPosition(position, rankButton->getContentSize().height));
}

engine::Vec2 ClassicGameScene::levelLabelPosition(const engine::Vec2& rank, float badgeHeight) const
{
    return engine::Vec2(rank.x, rank.y - (badgeHeight * 0.5f + levelLabelSize() * 0.85f));
}

float ClassicGameScene::levelProgress() const
{
    if (classicTutorialStep >= 24 && classicTutorialStep <= 30)
        return std::min(1.0f, static_cast<float>(tutorialUnsplitCount) * 0.25f);
    if (clearsToNextSpecial <= 0)
        return 1.0f;
    return std::min(1.0f, static_cast<float>(clearCounter) / static_cast<float>(clearsToNextSpecial));
}

void ClassicGameScene::onRankButtonReleased()
{
    if (classicTutorialStep == 33)
        showTutorialStep(34);
    GameDataManager* data = GameDataManager::getInstance();
    const Rank rank = getRunRank();
    const nlohmann::json* record = nullptr;
    if (gameMode == GameMode::casual)
        record = data->getCasualRankRecord(rank);
    else if (gameMode == GameMode::classic)
        record = data->getClassicRankRecord(rank);
    const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json& r = record != nullptr ? *record : none;
    const int highest = std::max({specialsCompleted + 1, jsonMemberInt(r, SaveKeys::highestLevel, 0),
        jsonMemberInt(r, SaveKeys::highestLevelsCleared, 0)});
    auto* info = new RankInfoPopUp();
    const bool built = info->init(gameMode, rank, false, specialsCompleted, specialsCompleted + 1, highest,
        levelProgress(), nullptr);
    if (_popUpManager != nullptr)
        _popUpManager->pushIfBuilt(info, built, 15);
    else
        info->release();
}

// A new run's boxes are drawn by the board; the middle one starts with the rank's power.
void ClassicGameScene::createRunPowerUps()
{
    PowerUpType left = PowerUpType::none, middle = PowerUpType::none, right = PowerUpType::none;
    // The tutorial's boxes carry over from its own run record; the document's root holds none.
    if (fromTutorial) {
        const nlohmann::json& document = GameDataManager::getInstance()->slotSave;
        if (document.is_object() && document.contains(SaveKeys::tutorialRun))
            loadPowerUpState(document[SaveKeys::tutorialRun]);
        powerUpsRestored = true;
    }
    if (powerUpsRestored) {
        left = powerUpLeftEnabled ? powerUpLeftType : PowerUpType::none;
        middle = powerUpMiddleEnabled ? powerUpMiddleType : PowerUpType::none;
        right = powerUpRightEnabled ? powerUpRightType : PowerUpType::none;
    }
    if (newGame)
        middle = getRankPowerKind(getRunRank());
    GameDataManager* data = GameDataManager::getInstance();
    if (_powerUpsEnabled && middle != PowerUpType::none && data->getPlayerStat(SaveKeys::usedPowerCount) <= 1) {
        _powerUpPulseTimer.reset();
        _powerUpPulseCycling = true;
    }
    const bool debugStart = data->isDebugStartWithPowers();
    if (debugStart) {
        std::random_device device;
        const std::uint32_t flip = device();
        if ((flip & 1u) != 0) {
            left = static_cast<PowerUpType>(device() % 3u);
            middle = static_cast<PowerUpType>(100 + device() % 3u);
            right = PowerUpType::swapAll;
        } else {
            left = (device() & 1u) != 0 ? PowerUpType::destroyAll : PowerUpType::destroy;
            middle = (device() & 1u) != 0 ? PowerUpType::addAll : PowerUpType::add;
            right = (device() & 1u) != 0 ? PowerUpType::swapHorizontal : PowerUpType::swapVertical;
        }
    }
    const bool animateIn = changeToSkin == 10 && (middle != PowerUpType::none || debugStart);
    createPowerUps(left, middle, right, powerUpSelected, animateIn);
    if (powerUpsRestored)
        setPowerUpCharge(restoredPowerUpProgress, restoredPowerUpGoal);
}

std::string ClassicGameScene::getLevelText() const
{
    std::string text = LocManager::getInstance()->getText(TextKeys::game_lvlX, "");
    const std::string level = std::to_string(specialsCompleted + 1);
    for (const char* marker : {"[x]", "[X]"}) {
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + level.size()))
            text.replace(at, 3, level);
    }
    return text;
}

// The rank badge opens the rank's information; beside it either the rank's level circles or,
// where a rank has no rank-up (the tops of the tiers, and every casual run), the level label.
void ClassicGameScene::createRankDisplay()
{
    const Rank rank = getRunRank();
    const engine::Color3B black(0, 0, 0), white(255, 255, 255);
    engine::Node* badge = createRankBadge(rank, black, 63, 127, false, white, white, _tileSize * 0.65f);
    rankPosition = badge->getPosition();
    const engine::Size size = badge->getContentSize();
    rankButton = new SimpleButton();
    // Anchored before the badge goes in: the badge sits at the anchor in points, so the button's
    // middle, where the level label and circles are placed from.
    rankButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (!rankButton->initWithNodes(size, engine::Size(size.width * 1.5f, size.height * 1.5f), badge, nullptr, 30, true,
            nullptr, [this](SimpleButton*) { onRankButtonReleased(); }, true)) {
        delete rankButton;
        rankButton = nullptr;
    } else {
        rankButton->autorelease();
        rankButton->setPosition(rankPosition);
        // Held, the badge stays in sight: there is no pressed picture to swap in.
        rankButton->setPressedTint(white, 1.0f);
        addChild(rankButton, zOrder::rank);
        animateInNode(rankButton, 0.0f, 1.0f, nullptr, nullptr, "rankNode");
    }
    levelCirclesNode = engine::Node::create();
    levelCirclesNode->setPosition(rankPosition);
    addChild(levelCirclesNode, zOrder::rank);

    if (gameMode == GameMode::casual || isTierTop(rank)) {
        levelLabel = LocManager::getInstance()->createLabelWithText(getLevelText(), 0, levelLabelSize());
        if (levelLabel != nullptr) {
            levelLabel->setColor(black);
            levelLabel->setOpacity(63);
            levelLabel->setPosition(levelLabelPosition(rankPosition, size.height));
            levelLabel->setVisible(false);
            addChild(levelLabel, zOrder::rank);
            engine::Label* label = levelLabel;
            animateInNode(levelLabel, 0.2f, 1.0f, [label] { label->setVisible(true); }, nullptr, "levelLabel");
        }
    } else {
        const int levels = ownsRunRecord() ? RankData::getInstance()->levelsToClear : 1;
        levelCircles = createLevelCircles(levels, specialsCompleted, 0, black, black, 0.2f * size.width, 0.0f,
            -0.75f * size.height, levelProgress());
        float delay = 0.35f;
        for (FillToggle* circle : levelCircles) {
            circle->setOpacity(63);
            levelCirclesNode->addChild(circle);
            circle->setScale(0.0f);
            animateNode(circle, 0.5f, delay, 0.75f, 1.5f, 0.85f, 1.0f, nullptr, nullptr, "rankLevelFills");
            delay += 0.15f;
        }
    }
    refreshLevelCircles(true);
}

void ClassicGameScene::refreshLevelCircles(bool all)
{
    const int count = static_cast<int>(levelCircles.size());
    if (all) {
        for (int i = 0; i < count; ++i) {
            FillToggle* circle = levelCircles[static_cast<std::size_t>(i)];
            const bool completed = i < specialsCompleted;
            circle->setIconVisible(completed);
            circle->setFillOpacity(completed ? 0 : 89);
            circle->setOutlineOpacity(completed ? 31 : 63);
            circle->setFill(completed ? 1.0f : 0.0f);
        }
    }
    if (count > specialsCompleted && specialsCompleted >= 0)
        levelCircles[static_cast<std::size_t>(specialsCompleted)]->setFill(levelProgress());
}
