/*
 * Reads and writes the few save members that start-up depends on, and picks the slot a device
 * plays. The readers take plain JSON and lean on the jsonMember helpers for their defaults, while
 * writes to the local document go through localDocumentAsObject first. chooseSlotOnNewDevice ties
 * these together: it scans the slot files, stores the choice in the local save and then loads that
 * slot if another is active.
 */
#include "game/scenes/StartUpSaves.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "game/app/TempoTrackType.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"

namespace {

constexpr int kSlotCount = 3;

// A document with nothing in it is a slot nobody has played.
bool isEmptyDocument(const nlohmann::json& document)
{
    // A bare number or string is not empty here, but readTutorialComplete then turns it down.
    return document.is_null() || ((document.is_array() || document.is_object()) && document.empty());
}

} // namespace

nlohmann::json& localDocumentAsObject(nlohmann::json& local)
{
    if (!local.is_object()) {
        engine::printLog("The local save holds %s, not an object; it starts again empty", local.type_name());
        local = nlohmann::json::object();
    }
    return local;
}

int readSeenArcadeSplash(const nlohmann::json& local)
{
    return jsonMemberInt(local, SaveKeys::seenArcadeSplash, 0);
}

void markArcadeSplashSeen(nlohmann::json& local)
{
    const int seen = readSeenArcadeSplash(local);
    // 0 becomes 1; -3 becomes -2, which still counts as a first viewing. From 1 upwards nothing is
    // written.
    if (seen <= 0)
        localDocumentAsObject(local)[SaveKeys::seenArcadeSplash] = seen + 1;
}

void unlockFirstTrack(GameDataManager& data)
{
    nlohmann::json* tempo = data.getTempo();
    const auto tracks = tempo->find(SaveKeys::tracks);
    // The old array has to go before getTrackRecord is asked for a record by key.
    if (tracks != tempo->end() && tracks->is_array())
        tempo->erase(tracks);
    (*data.getTrackRecord(getTrackInfo(static_cast<TempoTrackType>(0)).key))[SaveKeys::trackUnlocked] = true;
}

bool readTutorialComplete(const nlohmann::json& slot)
{
    return jsonMemberBool(slot, SaveKeys::tutorialComplete, false);
}

bool hasChosenSlot(const nlohmann::json& local)
{
    return local.is_object() && local.contains(SaveKeys::saveSlot);
}

bool isRestoreCandidate(const nlohmann::json& local, const nlohmann::json& slot)
{
    // An unreadable slot reads as tutorial not complete, so it makes the device a candidate too.
    return !hasChosenSlot(local) || !readTutorialComplete(slot);
}

int chooseSlotFromFiles()
{
    std::string bestDate;
    int chosen = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const nlohmann::json document =
            GameDataManager::loadJsonFromWritablePath(GameDataManager::getSlotFileName(slot));
        if (isEmptyDocument(document) || !readTutorialComplete(document))
            continue;
        const std::string date = jsonMemberString(document, SaveKeys::saveDate);
        // The dates "5", "7", "7" choose slot 1, as an equal date does not replace the best. This
        // is text order, so "10" comes before "9".
        if (date > bestDate) {
            bestDate = date;
            chosen = slot;
        }
    }
    return chosen;
}

void chooseSlotOnNewDevice(GameDataManager& data)
{
    if (hasChosenSlot(data.localSave))
        return;
    const int chosen = chooseSlotFromFiles();
    // Slot 0 is written even when no file qualified, so the next call returns early.
    localDocumentAsObject(data.localSave)[SaveKeys::saveSlot] = chosen;
    data.saveLocalSave();
    if (data.activeSlot != chosen)
        data.loadSlotSave();
}

SlotSettings readSlotSettings(const nlohmann::json& slot)
{
    SlotSettings settings;
    settings.sfxEnabled = jsonMemberBool(slot, SaveKeys::sfxEnabled, true);
    settings.hapticsEnabled = jsonMemberBool(slot, SaveKeys::hapticsEnabled, true);
    return settings;
}
