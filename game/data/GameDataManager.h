#pragma once

#include "game/data/SaveMetadata.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

enum class GameMode : std::int32_t;
enum class JsonFileState;
enum class Rank : std::int32_t;
enum class SkinType : std::int32_t;
struct TileSaveRecord;

// The player's save data: the local document ("local_save.json": which slot is active, device
// flags) and the document of the active save slot ("slot<N>_save.json": everything about one
// player's progress), kept in the writable directory. Slot files are signed with SHA-256 over
// the file name, the document and a salt, so an edited or copied file is noticed and marked.
// Main thread only; the cloud sync's completions are handed to the main thread before they
// touch it.
class GameDataManager {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    // Services that keep state derived from the slot document. The application connects them
    // at start-up; an unset one is skipped.
    struct SlotObservers {
        // The slot document was replaced: state built from the old one must be dropped.
        std::function<void()> slotReplaced;
        // A loaded slot names the language its player chose.
        std::function<void(const std::string& language)> languageLoaded;
        // A fresh slot file was written and should reach the cloud copy as well.
        std::function<void(const nlohmann::json& document, const std::string& fileName)> freshSlotWritten;
    };

    static GameDataManager* getInstance();
    // For tests and tools that need a manager built from scratch.
    static void destroyInstance();

    // --- files ---
    void loadLocalSave();
    void saveLocalSave();
    // Loads and verifies the active slot's file and enables saving.
    void loadSlotSave();
    // Writes the local file, then the active slot's file signed; nothing before loadSlotSave.
    void save();
    // Replaces the slot's file with a fresh document that ranks newer than the old one. The
    // document in memory is left alone.
    void createNewSave(int slot);

    static std::string getSlotFileName(int slot);
    std::string getCurrentSlotFileName() const;

    // Always an object: a missing file is an empty one, and a file that does not parse (or
    // holds something other than an object) is first copied aside so nothing is lost.
    static nlohmann::json loadJsonFromWritablePath(const std::string& fileName);
    // The same, saying how the read went; a file holding something other than an object counts
    // as Unparsable.
    static nlohmann::json loadJsonFromWritablePath(const std::string& fileName, JsonFileState& state);
    // Signing adds a fresh "hash" and "saveID" to the caller's document. The old file stays
    // whole when the write fails; the failure is printed and false returned.
    static bool writeJsonFile(const std::string& fileName, nlohmann::json& document, bool sign);
    // Adds a fresh "hash" and the "saveID" that a slot file of that name carries; false, and
    // nothing changed, for a document that is not an object (or null).
    static bool signDocument(nlohmann::json& document, const std::string& fileName);
    // Checks a document's signature against the file name (removing "saveID"), marking a
    // document that fails as an edited slot file is marked. Returns whether it was marked.
    static bool verifyAndMark(nlohmann::json& document, const std::string& fileName);
    // 64 lower-case hex digits of SHA-256(prefix + text + salt).
    static std::string computeSignature(const std::string& text, const std::string& prefix);
    // The text a document is signed and stored as.
    static std::string serialise(const nlohmann::json& document);

    // --- slots and metadata ---
    static bool isSaveNewer(const nlohmann::json& a, const nlohmann::json& b);
    void writeSaveMetadata();
    void switchSaveSlot(unsigned slot);
    void reloadSlotSave();
    void reloadIfDiskNewer();

    // --- pending cloud copies (slots outside 0-2 have none) ---
    void setCloudSave(int slot, const nlohmann::json& document);
    bool hasCloudSave(int slot) const;
    nlohmann::json* getCloudSave(int slot);
    // The pending copy as taking it would make it: its signature checked as the slot file's and
    // the document marked when that fails (a copy that is not an object as it came; null when
    // none is pending). What is shown of a copy is read from here.
    nlohmann::json getVerifiedCloudSave(int slot) const;
    bool adoptCloudSave(int slot);
    void discardCloudSave(int slot);

    // --- session clock ---
    void addSessionTime();
    void resetSessionClock();
    void setSteadyClock(SteadyClock clock);

    void printSlotSave() const;
    void setSlotObservers(SlotObservers observers);
    const SlotObservers& getSlotObservers() const { return observers; }

    // --- developer settings ---
    bool isDeveloperMode() const { return developerMode; }
    bool isDevMode() const { return developerMode; }
    bool isDebugUndoEnabled() const { return developerMode && debugUndo; }
    bool isDebugUiHidden() const { return debugUiHidden; }
    void toggleDebugUiHidden() { debugUiHidden = !debugUiHidden; }
    bool isDebugLeaderboard() const { return developerMode && debugLeaderboard; }
    bool isDebugStartWithPowers() const { return debugStartWithPowers; }
    void toggleDebugStartWithPowers() { debugStartWithPowers = !debugStartWithPowers; }
    bool isDebugStartOnLastLevel() const { return debugStartOnLastLevel; }
    void toggleDebugStartOnLastLevel() { debugStartOnLastLevel = !debugStartOnLastLevel; }
    void incrementDebugGoldLevel();
    void decrementDebugGoldLevel();
    bool isFmodPanelEnabled() const { return false; }

    // --- player statistics and mode, rank, track and skin records ---
    // Each accessor returns the member inside the slot document, creating it (and the path to
    // it) as an empty object when it is missing or holds something other than an object. The
    // pointers are valid until the slot document is replaced.
    nlohmann::json* getSection(const std::string& key);
    static nlohmann::json* getChild(nlohmann::json& parent, const std::string& key);
    nlohmann::json* getClassicRun();
    nlohmann::json* getCasualRun();
    nlohmann::json* getTutorialRun();
    nlohmann::json* getClassic();
    nlohmann::json* getTempo();
    nlohmann::json* getCasual();
    nlohmann::json* getSkins();
    nlohmann::json* getTracks();
    nlohmann::json* getTrackRecord(const std::string& trackKey);
    nlohmann::json* getClassicRanks();
    nlohmann::json* getCasualRanks();
    nlohmann::json* getClassicRankRecord(Rank rank);
    nlohmann::json* getCasualRankRecord(Rank rank);
    // A new statistics object starts with "tempoTrackCount" 4.
    nlohmann::json* getPlayerStats();
    int getPlayerStat(const std::string& name);
    // Stops at the largest 32-bit value.
    void incrementPlayerStat(const std::string& name);
    void resetPlayerStat(const std::string& name);

    // --- explore, puzzle and skin records ---
    // The record [outer][inner] of "venture" or "puzzles", created with the containers on the
    // way. Indices come from saves and scenes: outside 0 to maxRecordIndex there is no record
    // (null), reads give zeros and writes do nothing.
    static constexpr int maxRecordIndex = 1023;
    nlohmann::json* getLevelRecord(const std::string& sectionKey, int outer, int inner);
    void setVentureStatus(int episode, int level, int status);
    void commitVenturePrevStatus(int episode, int level);
    void getVentureStatus(int episode, int level, int& prevStatus, int& status);
    void setPuzzleResult(int pack, int puzzle, int status, int moves, int seconds, int stars);
    void getPuzzleResult(int pack, int puzzle, int& status, int& prevStatus, int& moves, int& seconds, int& stars);
    void commitPuzzlePrevStatus(int pack, int puzzle);
    void setSkinUnlocked(SkinType skin, bool unlocked);
    nlohmann::json* getSkinRecord(const std::string& skinId);
    bool isSkinUnlocked(SkinType skin);

    // --- saved boards and undo snapshots ---
    // The record of the tile at row i, column j of the board being saved.
    using TileRecordSource = std::function<TileSaveRecord(int i, int j)>;
    // Replaces "grid" of the mode's run object with the a x b board, cell (i, j) at i * b + j.
    void saveRunGrid(const TileRecordSource& tiles, int a, int b, GameMode mode);
    // The absent record when the mode has no saved grid or the index is past its end.
    TileSaveRecord getSavedRunTile(int index, GameMode mode);
    static TileSaveRecord readRunGridTile(int index, const nlohmann::json& run);
    static nlohmann::json serializeGrid(const TileRecordSource& tiles, int a, int b);
    static TileSaveRecord readTileRecord(const nlohmann::json& records, int index);

    // --- puzzle downloads ---
    // The puzzle packs on the server: how many, and how many files each. The puzzle catalogue
    // installs it; without one there is nothing to fetch.
    struct PuzzleCatalogue {
        std::function<int()> packCount;
        std::function<int(int pack)> puzzleCount;
    };
    void setPuzzleCatalogue(PuzzleCatalogue catalogue);
    // The setting "puzzleServerUrl": https, or plain http to this machine only; anything else
    // is refused with a message and the built-in server is used.
    static std::string getPuzzleServerUrl();
    static std::string puzzleFileName(int pack, int puzzle);
    // Fetches the URL into the writable directory under the file name; the function (may be
    // empty) hears once whether the file was stored. A file already there stays whole unless
    // the download succeeds. A URL that is neither https nor loopback http is refused at once.
    void downloadFile(const std::string& url, const std::string& fileName, std::function<void(bool)> done);
    // Fetches every puzzle file of every pack; the function (may be empty) runs once, after the
    // last of this batch's files has finished, whatever became of each. An empty catalogue
    // starts nothing and never calls it.
    void downloadPuzzles(std::function<void()> done);
    // Whether a batch of downloadPuzzles still has files to finish.
    bool isDownloadingPuzzles() const;
    // Files of the latest batch that have finished.
    static std::int32_t downloadedPuzzles;

    std::chrono::steady_clock::time_point sessionStart;
    std::int32_t playSeconds = 0;
    nlohmann::json localSave = nlohmann::json::object();
    nlohmann::json slotSave = nlohmann::json::object();
    std::int32_t activeSlot = 0;
    bool savingEnabled = false;
    SaveMetadata metadata;
    std::array<nlohmann::json, 3> cloudSaves;
    bool developerMode = false;
    bool debugUndo = false;
    bool debugUiHidden = false;
    bool debugLeaderboard = false;
    bool debugStartWithPowers = false;
    bool debugStartOnLastLevel = false;
    bool debugTempoFourMatchesPerLevel = false;
    bool debugTempoSteadySpeed = false;
    bool debugTempoTapHearts = true;
    bool debugTempoSkipToEnd = false;
    std::int32_t debugGoldLevel = 1;

private:
    GameDataManager();

    // Loads the active slot's file into slotSave, verified; a marked file is signed again.
    void loadActiveSlotFile();
    void removeAbandonedTemporaries();
    void notifySlotReplaced();

    SteadyClock steadyClock;
    PuzzleCatalogue puzzleCatalogue;
    SlotObservers observers;
    bool temporariesSwept = false;
};
