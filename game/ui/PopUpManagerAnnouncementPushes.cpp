/*
 * Builds announcement and tempo pop-ups and puts them on the manager's stack. Most methods follow
 * one path: allocate the pop-up, give its init the button actions, set flags and callbacks, then
 * let pushIfBuilt push or release it by init's result. The rank-up pages instead arrive ready-made
 * and go straight to pushPopUp. Since the stack shows its last entry first, push order is the
 * reverse of reading order.
 */
#include "game/ui/PopUpManager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/popups/RankUpPages.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/TrackCompletedPopUp.h"
#include "game/popups/TryZenPopUp.h"
#include "game/ui/BasicPopUp.h"

namespace {

constexpr int kAnnouncementTag = 0;
constexpr int kRankUpTag = 15;
constexpr int kSkinUnlockedTag = 11;
constexpr int kSelectorTag = 3;
constexpr int kTrackCompletedTag = 9;

}  // namespace

void PopUpManager::pushRankedUpPopUp(int highScore, std::function<void()> onDone, std::function<void(SkinType)> onSkin)
{
    // A press while the pop-up is still sliding in would pop the one below it.
    auto advance = [this] {
        if (slideTimer.isDone())
            popPopUp();
    };
    // The rewards belong to the rank after the saved one, so this has to run before the saved rank
    // is moved up. Each reward gets its own copy of onDone.
    for (SkinType reward : getRankSkinRewards(nextRank(RankData::getInstance()->rank)))
        pushSkinUnlocked(reward, onSkin, onDone, "");
    // The last pushed is seen first, so the rank goes on top of its news.
    const RankUpPages announcement = RankUpPages::create(highScore, advance);
    for (BasicPopUp* page : announcement.news)
        pushPopUp(page, kRankUpTag);
    if (announcement.rank != nullptr)
        pushPopUp(announcement.rank, kRankUpTag);
}

void PopUpManager::pushSkinUnlocked(SkinType skin, std::function<void(SkinType)> /*onSkin*/,
                                    std::function<void()> onDone, const std::string& /*text*/)
{
    auto* popUp = new SkinUnlockedPopUp();
    const bool built = popUp->init(skin, nullptr, nullptr);
    // Copied here and moved on the next line; the other way round this one would be empty. With
    // both set, onDone can run twice for one pop-up and must tolerate that.
    popUp->setOnRemoved(onDone);
    popUp->setOnPopped(std::move(onDone));
    pushIfBuilt(popUp, built, kSkinUnlockedTag);
}

void PopUpManager::pushTryZen(TempoTrackType track)
{
    const std::string trackKey = getTrackInfo(track).key;
    auto playNow = [this, track, trackKey] {
        GameDataManager* data = GameDataManager::getInstance();
        // This counter goes up on each press, so it tells how often the suggestion was answered,
        // not just that it was.
        data->incrementPlayerStat(SaveKeys::seenTempoZen);
        // Written before the chooser is built below, so that it can open on zen. Without a usable
        // record the chooser still opens, only without this preselection.
        if (nlohmann::json* record = data->getTrackRecord(trackKey); record != nullptr && record->is_object())
            (*record)[SaveKeys::lastModeSelected] = static_cast<int>(TempoMode::zen);
        pushTempoModeSelect(track);
    };
    auto tryLater = [this] {
        GameDataManager::getInstance()->incrementPlayerStat(SaveKeys::seenTempoZen);
        popPopUp();
    };
    auto* popUp = new TryZenPopUp();
    const bool built = popUp->init(std::move(playNow), std::move(tryLater));
    popUp->setModal(true);
    pushIfBuilt(popUp, built, kAnnouncementTag);
}

void PopUpManager::pushTempoModeSelect(TempoTrackType track)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new TempoModeSelectPopUp();
    auto onChosen = [this](TempoMode mode, TempoTrackType chosen) {
        // Tested when the choice is made, so a callback assigned after the push still hears it.
        if (tempoModeSelectedCallback)
            tempoModeSelectedCallback(mode, chosen);
    };
    const bool built = selector->init(track, std::move(onChosen), layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, kSelectorTag);
}

void PopUpManager::pushTrackCompleted(TempoTrackType track, TempoMode mode, std::function<void()> onGreat)
{
    auto* popUp = new TrackCompletedPopUp();
    const bool built = popUp->init(track, mode, std::move(onGreat));
    // Set before the push, so the back button is right from the start and needs no
    // refreshBackButton.
    popUp->setModal(true);
    pushIfBuilt(popUp, built, kTrackCompletedTag);
}
