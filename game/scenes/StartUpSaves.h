#pragma once

#include <nlohmann/json_fwd.hpp>

class GameDataManager;

// What the start-up road reads from and writes to the saves, kept apart from its scenes so
// that any bytes on disk can be put through it. Every read falls back to its default on a
// missing member, a member of another type or a document that is not an object.

// The local document as an object: anything else is replaced by an empty object first (with a
// log line), so a marker written into it can never throw.
nlohmann::json& localDocumentAsObject(nlohmann::json& local);
// "seenArcadeSplash", 0 when it cannot be read: below 1 the intro is a first viewing.
int readSeenArcadeSplash(const nlohmann::json& local);
// Once the film has started: a marker of 0 or less goes up by one, a higher one stays.
void markArcadeSplashSeen(nlohmann::json& local);
// The slot keeps its tracks as an object: an old array of tracks is dropped, and the first
// track is always unlocked.
void unlockFirstTrack(GameDataManager& data);

bool readTutorialComplete(const nlohmann::json& slot);
// The local document names the slot this device plays.
bool hasChosenSlot(const nlohmann::json& local);
// A device that may still have to restore its saves from the cloud: no slot chosen here yet,
// or the active slot has not finished the tutorial.
bool isRestoreCandidate(const nlohmann::json& local, const nlohmann::json& slot);

// The slot a new device plays: of the slot files on disk whose tutorial is complete, the one
// with the latest "saveDate" (plain byte order; the lower slot wins a tie, a missing date
// never wins); slot 0 when none qualifies.
int chooseSlotFromFiles();
// On a device without a chosen slot: chooses one, writes it as "saveSlot" at once and loads it
// when it is not the active slot. Nothing happens where a slot is already chosen.
void chooseSlotOnNewDevice(GameDataManager& data);

// The switches a slot carries for its player; each is on unless the slot says false.
struct SlotSettings {
    bool sfxEnabled = true;
    bool hapticsEnabled = true;
};
SlotSettings readSlotSettings(const nlohmann::json& slot);
