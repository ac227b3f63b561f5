/*
 * Offers the three ways of playing a track as a ring of cards and remembers the choice. Setup
 * reads the track's record to decide whether infinite is open and which page to start on, then
 * hands the finished cards to the base carousel. Each page change copies the card's mode and track
 * into this object. A press on play stores and reports those copies, so they must follow the page
 * in front.
 */
#include "game/modes/tempo/TempoModeSelectPopUp.h"

#include <array>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoModePopUp.h"

namespace {

constexpr int kPipCount = 3;
// The page order. startPage returns positions in this array, so a change here has to be made there
// too.
constexpr std::array<TempoMode, kPipCount> kPageModes{TempoMode::zen, TempoMode::finite, TempoMode::infinite};

bool isInfiniteUnlocked(const nlohmann::json* record)
{
    // With no record, or no flag in it, infinite counts as locked.
    return record != nullptr && jsonMemberBool(*record, SaveKeys::infiniteUnlocked, false);
}

}  // namespace

// The header only declares GameMode without its values, so the starting value is given here; init
// replaces it with tempo.
TempoModeSelectPopUp::TempoModeSelectPopUp() : gameMode(GameMode::classic) {}

TempoModeSelectPopUp::~TempoModeSelectPopUp() = default;

int TempoModeSelectPopUp::startPage(int lastModeSelected)
{
    switch (lastModeSelected) {
    case static_cast<int>(TempoMode::infinite):
        return 2;
    case static_cast<int>(TempoMode::zen):
        return 0;
    default:
        return 1;
    }
}

bool TempoModeSelectPopUp::init(TempoTrackType trackIn, std::function<void(TempoMode, TempoTrackType)> onSelectIn,
                                float unit, float tileWidth)
{
    const TrackInfo info = getTrackInfo(trackIn);
    track = trackIn;
    skinType = info.skin;
    gameMode = GameMode::tempo;
    // The sizes and the game mode have to be in place before the loop below, because
    // createTempoModePopup reads them from the fields.
    width = unit;
    height = tileWidth;
    onSelect = std::move(onSelectIn);

    const nlohmann::json* record = GameDataManager::getInstance()->getTrackRecord(info.key);
    const bool infiniteOpen = isInfiniteUnlocked(record);
    std::vector<engine::Node*> pages;
    for (int i = 0; i < pageCount; ++i) {
        // The remainder repeats the three modes over the six pages: page 4 gives 4 % 3 = 1, which
        // is finite.
        const TempoMode mode = kPageModes[static_cast<std::size_t>(i % kPipCount)];
        const bool unlocked = mode != TempoMode::infinite || infiniteOpen;
        pages.push_back(createTempoModePopup(mode, track, unlocked, mode == TempoMode::infinite ? getLockText() : ""));
    }
    // The fallback of 1 is finite, so a track never played opens on page 1.
    const int last = record != nullptr ? jsonMemberInt(*record, SaveKeys::lastModeSelected, 1) : 1;
    HorizontalSelectPopUp::init(unit, tileWidth, nullptr, nullptr, &TempoModeSelectPopUp::getPageColor, pages,
                                startPage(last), kPipCount, LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

TempoModePopUp* TempoModeSelectPopUp::createTempoModePopup(TempoMode mode, TempoTrackType cardTrack, bool unlocked,
                                                           const std::string& lockText)
{
    auto* card = new TempoModePopUp();
    // The callback ignores the card's track and goes through the chooser's own state. It holds a
    // bare pointer to the chooser, so the card's button must not be pressed once the chooser is
    // gone.
    card->init(width, height, mode, cardTrack, gameMode, [this](TempoTrackType) { onCardSelected(); }, unlocked,
               lockText, false, "");
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

std::string TempoModeSelectPopUp::getLockText()
{
    std::string text = LocManager::getInstance()->getText(TextKeys::tempo_modeLockReasonX);
    // The 100 is only for display; whether infinite is open depends on the flag in the record.
    replaceAll(text, "[x]", "100");
    return text;
}

engine::Color3B TempoModeSelectPopUp::getPageColor(engine::Node* page)
{
    // The cast also gives null for a null page, which therefore gets black as well.
    if (const auto* card = dynamic_cast<const TempoModePopUp*>(page))
        return card->getBackdropColor();
    return engine::Color3B::BLACK;
}

void TempoModeSelectPopUp::onCardSelected()
{
    // Without a callback nothing is stored or saved either.
    if (!onSelect)
        return;
    const TrackInfo info = getTrackInfo(track);
    GameDataManager* data = GameDataManager::getInstance();
    // The object checks matter because indexing a JSON array, string or number by key throws. A
    // failed check skips only that entry; the save and the callback still follow.
    if (nlohmann::json* tempo = data->getTempo(); tempo != nullptr && tempo->is_object())
        (*tempo)[SaveKeys::lastTrackSelected] = info.key;
    if (nlohmann::json* record = data->getTrackRecord(info.key); record != nullptr && record->is_object())
        (*record)[SaveKeys::lastModeSelected] = static_cast<int>(currentMode);
    // Saved before the callback, so the choice is already kept whatever the creator does next.
    data->save();
    onSelect(currentMode, track);
}

void TempoModeSelectPopUp::onPageChanged(engine::Node* page)
{
    HorizontalSelectPopUp::onPageChanged(page);
    // A page that is no mode card leaves the previous mode and track in force.
    if (const auto* card = dynamic_cast<const TempoModePopUp*>(page)) {
        currentMode = card->getMode();
        track = card->getTrack();
    }
}

