/*
 * Runs the main menu's mode carousel, from the choice of the opening card to controller input.
 * init builds the cards, turns saved flags and the visit count into an Opening, and lets the base
 * class show the first page. If a step back is wanted, it waits until the transition in has
 * finished. onPageChanged keeps currentCard up to date, which the controller's A button and the
 * decoding of track covers both rely on. passingToFirstCard holds that decoding back while the
 * carousel is moving by itself.
 */
#include "game/popups/MainMenuModeSelectPopUp.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/popups/GameModePopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kDistinctModes = 3;
constexpr const char* kShowTempoMode = "showTempoMode";
constexpr const char* kShowCasualMode = "showCasualMode";
constexpr const char* kSeenMainMenuSelect = "seenMainMenuSelect";

// Anything but a stored boolean true reads as false: null stats, a non-object, a missing key, or a
// number such as 1.
bool readFlag(const nlohmann::json* stats, const char* key)
{
    if (stats == nullptr || !stats->is_object())
        return false;
    const auto it = stats->find(key);
    return it != stats->end() && it->is_boolean() && it->get<bool>();
}

// These indices must match the order in which init pushes the cards: classic 0, tempo 1, casual 2.
int pageOfMode(GameMode mode)
{
    switch (mode) {
    case GameMode::tempo: return 1;
    case GameMode::casual: return 2;
    default: return 0;
    }
}

} // namespace

MainMenuModeSelectPopUp::MainMenuModeSelectPopUp() = default;

MainMenuModeSelectPopUp::~MainMenuModeSelectPopUp() = default;

// The cases are tried in order and the first match wins. If both flags are set, the tempo one is
// used and cleared while the casual one stays set for a later opening.
MainMenuModeSelectPopUp::Opening MainMenuModeSelectPopUp::chooseOpening(bool showTempoMode, bool showCasualMode,
                                                                        int seenMainMenuSelect, GameMode lastMode)
{
    Opening opening;
    if (showTempoMode) {
        opening.firstPage = 0;
        opening.stepBack = true;
        opening.clearTempoFlag = true;
        opening.countVisit = true;
    } else if (showCasualMode) {
        opening.firstPage = 2;
        opening.stepBack = seenMainMenuSelect < 1;
        opening.clearCasualFlag = true;
    } else if (lastMode != GameMode::classic || seenMainMenuSelect >= 1) {
        opening.firstPage = pageOfMode(lastMode);
    } else {
        // A first visit shows the tempo card sliding away to classic.
        opening.firstPage = 1;
        opening.stepBack = true;
        opening.countVisit = true;
    }
    return opening;
}

float MainMenuModeSelectPopUp::pageSpacing(float windowWidth, float playableWidth)
{
    // A window up to twice the playable width uses its full width; a wider one uses half, which
    // still exceeds the playable width. With 500 playable, a window of 800 gives 800 and one of
    // 1200 gives 600.
    return windowWidth - playableWidth <= playableWidth ? windowWidth : windowWidth / 2.0f;
}

std::string MainMenuModeSelectPopUp::lockTextForRank(int savedRank)
{
    // An empty string means no lock. The threshold must stay equal to the one behind tempoLocked
    // in init, or a locked card could lack its text.
    if (savedRank >= valueOf(Rank::BronzeIII))
        return {};
    return replacePlaceholderHighlighted(LocManager::getInstance()->getText(TextKeys::prompt_reachRankXToUnlock), "[x]",
                                         getRankTitle(Rank::BronzeIII));
}

bool MainMenuModeSelectPopUp::init(float unitIn, float tileWidthIn, GameMode lastMode,
                                   std::function<void(GameMode)> onModeSelectedIn,
                                   std::function<void(bool)> onFocusChanged)
{
    // The sizes are stored before any card is made, because createGameModePopup reads them from
    // the members.
    unit = unitIn;
    tileWidth = tileWidthIn;
    const float windowWidth = engine::Director::getInstance()->getWinSizeInPixels().width;
    const float playableWidth = LayoutMetrics::getInstance()->getPlayableSize().width;
    onModeSelected = std::move(onModeSelectedIn);

    RankData::getInstance();
    const int savedRank = RankData::getSavedRank();
    const bool tempoLocked = savedRank < valueOf(Rank::BronzeIII);
    const std::string lockText = lockTextForRank(savedRank);
    std::vector<engine::Node*> pages;
    // Two rounds give six pages for three modes, so pages 1 and 4 are both tempo. Code that
    // changes the cards therefore has to go through all pages, not just one per mode.
    for (int round = 0; round < 2; ++round) {
        pages.push_back(createGameModePopup(GameMode::classic, false, ""));
        pages.push_back(createGameModePopup(GameMode::tempo, tempoLocked, lockText));
        pages.push_back(createGameModePopup(GameMode::casual, false, ""));
    }

    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json* stats = data->getPlayerStats();
    const Opening opening = chooseOpening(readFlag(stats, kShowTempoMode), readFlag(stats, kShowCasualMode),
                                          data->getPlayerStat(kSeenMainMenuSelect), lastMode);
    // stats cannot be null here: a clear flag is set only when readFlag found a true value in it,
    // and the same holds for the casual flag.
    if (opening.clearTempoFlag)
        (*stats)[kShowTempoMode] = false;
    if (opening.clearCasualFlag)
        (*stats)[kShowCasualMode] = false;
    if (opening.countVisit)
        data->incrementPlayerStat(kSeenMainMenuSelect);

    // Opening steps through the cards before the one it opens on; only that one is in front.
    passingToFirstCard = true;
    HorizontalSelectPopUp::init(unit, tileWidth, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, opening.firstPage,
                                kDistinctModes, pageSpacing(windowWidth, playableWidth));
    installControllerHooks(std::move(onFocusChanged));
    passingToFirstCard = false;
    stepBackPending = opening.stepBack;
    // With a step back pending, the card now in front is about to be left, so decoding waits for
    // onTransitionInFinished.
    if (!stepBackPending)
        decodeTrackCoversAheadFor(currentCard);
    return true;
}

void MainMenuModeSelectPopUp::onTransitionInFinished()
{
    HorizontalSelectPopUp::onTransitionInFinished();
    if (!stepBackPending)
        return;
    // Cleared before stepping, so the step happens once and a later transition does not repeat it.
    stepBackPending = false;
    passingToFirstCard = true;
    showPreviousPage();
    passingToFirstCard = false;
    // Page changes during the step skip decoding, so it is requested here for the card that was
    // settled on.
    decodeTrackCoversAheadFor(currentCard);
}

GameModePopUp* MainMenuModeSelectPopUp::createGameModePopup(GameMode mode, bool locked, const std::string& lockText)
{
    auto* card = new GameModePopUp();
    // The lambda looks up onModeSelected at the time of the press and captures this, so the popup
    // must outlive its cards' presses.
    card->init(mode, LayoutMetrics::getInstance()->getCurrentSkin(), tileWidth, unit, locked, lockText,
               [this](GameMode chosen) {
                   if (onModeSelected)
                       onModeSelected(chosen);
               });
    card->autorelease();
    return card;
}

void MainMenuModeSelectPopUp::installControllerHooks(std::function<void(bool)> onFocusChanged)
{
    GCTouchManager* manager = getTouchManager();
    if (manager == nullptr)
        return;
    manager->onPressLeft = [this] {
        if (isFocused)
            showPreviousPage();
    };
    manager->onPressRight = [this] {
        if (isFocused)
            showNextPage();
    };
    // Down gives the carousel focus and up takes it away. onFocusChanged is called only on a real
    // change, so repeated presses do not report again, and it runs before isFocused is updated.
    // The callback is copied into both lambdas because each needs its own.
    manager->onPressDown = [this, onFocusChanged] {
        if (!isFocused && onFocusChanged)
            onFocusChanged(true);
        setShadowsVisible(true);
        isFocused = true;
    };
    manager->onPressUp = [this, onFocusChanged] {
        if (isFocused && onFocusChanged)
            onFocusChanged(false);
        isFocused = false;
        setShadowsVisible(false);
    };
    manager->onPressA = [this] {
        // currentCard is null until a mode card has come to the front.
        if (isFocused && currentCard != nullptr)
            currentCard->onPress();
    };
}

void MainMenuModeSelectPopUp::setShadowsVisible(bool visible)
{
    for (engine::Node* page : pages)
        if (auto* card = dynamic_cast<GameModePopUp*>(page))
            card->setShadowVisible(visible);
}

void MainMenuModeSelectPopUp::setOnTop(bool onTop)
{
    HorizontalSelectPopUp::setOnTop(onTop);
    // The cards keep their own on-top state, so the base call alone would not reach them.
    for (engine::Node* page : pages)
        if (auto* card = dynamic_cast<GameModePopUp*>(page))
            card->setOnTop(onTop);
}

void MainMenuModeSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    if (auto* card = dynamic_cast<GameModePopUp*>(page)) {
        card->enableTouch();
        // A page that is not a mode card leaves currentCard as it was.
        currentCard = card;
        if (!passingToFirstCard)
            decodeTrackCoversAheadFor(card);
    }
}

// Pressing tempo's card opens the track chooser in the frame of the press. The covers are a
// megabyte each, so a card only passed on the way to another does not have them decoded.
void MainMenuModeSelectPopUp::decodeTrackCoversAheadFor(const GameModePopUp* card)
{
    // A locked tempo card is skipped as well, so its covers are not decoded ahead while the mode
    // is out of reach.
    if (card != nullptr && card->getMode() == GameMode::tempo && !card->isLockedCard())
        TrackSelectPopUp::decodePicturesAhead();
}

engine::Color3B MainMenuModeSelectPopUp::getPageColor(engine::Node* page) const
{
    if (auto* card = dynamic_cast<GameModePopUp*>(page))
        return getSkinTileColor(card->getSkinType(),
                                static_cast<TileType>(GameModePopUp::accentIndex(card->getMode(), card->getSkinType())));
    return engine::Color3B::BLACK;
}
