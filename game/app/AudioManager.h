// Every sound of the game goes through here: the two bank pairs (TilvanSFX, and Tilvan or a
// track's tempo bank), sound ids turned into events, the music's parameters, and the beat clock
// that holds board sounds until the music's next beat in tempo runs.
//
// Threads: everything runs on the main thread except onFmodEvent, which the mixing thread calls;
// it only appends a record under `mutex`, and update() acts on the records.
#pragma once

#include "game/app/BankKind.h"
#include "game/app/ChordRecord.h"
#include "game/app/MarkerRecord.h"
#include "game/app/SequenceState.h"
#include "game/app/SoundIds.h"
#include "game/app/audio/AudioTypes.h"
#include "game/app/audio/Bank.h"
#include "game/app/audio/EventDescription.h"
#include "game/app/audio/EventInstance.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace audio {
class SampleCache;
class System;
}

class AudioManager {
public:
    // Where banks are looked for and how the output runs; the game's instance takes the
    // writable folder, the resources folder and the sound card.
    struct Setup {
        std::string writablePath;  // with a trailing "/"
        std::string resourcePath;  // banks are under <resourcePath>/audio/
        audio::OutputMode output = audio::OutputMode::Device;
        // Shared by managers that load the same banks one after another (tests); none by default.
        std::shared_ptr<audio::SampleCache> sampleCache = nullptr;
        // With the offline output: the mix moves on only by the frames' steps (mixFrame), and
        // waits for the samples of music that starts before they are in, so the music's beats
        // and markers reach the game on the same frames however fast the machine is.
        bool mixedByFrames = false;
    };

    struct KeptInstance {
        int soundId = 0;
        audio::EventInstance instance;
    };

    static AudioManager* getInstance();

    explicit AudioManager(Setup setup);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Banks.
    static std::pair<std::string, std::string> getBankFileNames(const std::string& base, BankKind kind);
    std::pair<std::string, std::string> resolveBankPaths(const std::string& base, BankKind kind) const;
    void reloadBanks(const std::string& base);
    void switchGameBank(const std::string& base);
    void setTempoMode(bool on) { tempoMode = on; }
    bool isTempoMode() const { return tempoMode; }
    void loadSfxBank(const std::string& fileName);
    void loadGameBank(const std::string& fileName);
    void unloadSfxBank();
    void unloadGameBank();
    const std::string& getGameBankName() const { return gameBankName; }
    const std::string& getSfxBankName() const { return sfxBankName; }
    // The developer panel's actions: nothing is ever downloaded, so the completion comes on the
    // next frame, when the panel's blocking layer is ready to be lifted.
    void downloadBanks(std::function<void()> completion);
    void downloadBank(const std::string& name);
    void downloadStringsBank(const std::string& name);

    // The audio session: the category is recorded only; an interruption suspends the mixer and
    // its end opens the output again and resumes it.
    void setAmbientSession(bool ambient) { ambientSession = ambient; }
    bool isAmbientSession() const { return ambientSession; }
    static constexpr int kInterruptionEnded = 0;
    static constexpr int kInterruptionBegan = 1;
    void onAudioInterruption(int type);
    // SDL's audio-device events: the output in use going away begins an interruption, an output
    // device appearing while interrupted ends it. Capture devices are no concern of ours.
    void onAudioDeviceEvent(bool added, bool capture, std::uint32_t which);

    // Playing.
    void playSound(int id, bool keepInstance = false, int sequence = -1);
    void playSoundNow(int id, bool keepInstance, int sequence);
    void playSoundWithParameter(int id, const std::string& name, bool keepInstance, float value);
    void playSoundNowWithParameter(int id, const std::string& name, bool keepInstance, float value);
    void queueBeatSound(int id);
    void playPendingBeatSounds();
    bool shouldSkipSound(int id) const;
    void stopSound(int id, bool allowFadeOut);
    void setSoundPaused(int id, bool paused);
    void playMusic(int id);

    // Music parameters: stored, and set on every music instance.
    void setLevel(int value);
    void setLevel1(int value);
    void setLevelProgression(float value);
    void setSpeedChangeProgression(float value);
    void setMatchCount(int value);
    void setChangingSpeed(int value);
    void setProgression(float value);
    void setProgressionParameter(const std::string& name, float value);
    void setTilesDropping(float value);
    void startSpeedChange();
    void startSpeedChangeEnd();
    void resetSpeedChange();
    void resetSpeedChangeEnd();

    void update(float dt);
    void updateFmod();
    // Mixes a frame's step (Setup::mixedByFrames); the fractions of a sample frame carry over.
    void mixFrame(float seconds);
    static void onFmodEvent(audio::CallbackType type, audio::EventInstance instance, const void* info);

    // The names of the loaded pairs, for the marker commands that name sounds.
    int findSoundId(const std::string& name) const;
    void handleMarker(const std::string& name);

    audio::System& system() { return *studioSystem; }
    bool hasSfxEvent(int id) const { return sfxEvents.count(id) != 0; }
    bool hasGameEvent(int id) const { return gameEvents.count(id) != 0; }
    audio::EventInstance getMusicInstance(int id) const;
    const std::vector<KeptInstance>& getKeptInstances() const { return keptInstances; }
    // Instances playing now (not fading out after a stop), and those of them that loop.
    int getPlayingInstanceCount() const;
    int getPlayingLoopCount() const;
    int getPendingBeatSound(int id) const;
    float getChordThreshold() const { return chordThreshold; }
    bool isChordArmed() const { return chordArmed; }
    const std::vector<ChordRecord>& getChords() const { return chords; }
    const SequenceState& getSequence() const { return sequence; }
    float getBeatPeriod() const { return beatPeriod; }
    int getBeat() const { return beat; }
    int getBar() const { return bar; }

    // Read and written by the settings code and the tempo scene directly, on the main thread.
    bool sfxEnabled = true;
    bool startBeatHit = false;
    bool trackComplete = false;
    bool changeSpeedOn = false;
    bool changeSpeedFrom = false;
    bool changeSpeedTrigger = false;
    bool showLevelChangeOn = false;
    bool showLevelChangeTrigger = false;

    // Guards markerQueue only: held by the mixing thread for an append.
    std::recursive_mutex mutex;

private:
    using EventTable = std::unordered_map<int, audio::EventDescription>;
    using NameTable = std::unordered_map<std::string, int>;

    struct Pair {
        audio::Bank bank;
        audio::Bank strings;
    };

    bool loadPair(const std::string& bankPath, const std::string& stringsPath, Pair& pair);
    void unloadPair(Pair& pair);
    void registerEvent(const Pair& pair, const std::string& name, int id, EventTable& ids, NameTable& names);
    void registerMusicEvent(const std::string& name, int id);
    void registerSfxEvents();
    void registerGameEvents();
    void resetMusicState();
    BankKind gameBankKind() const { return tempoMode ? BankKind::tempo : BankKind::game; }

    // The named values an instance is given before it starts.
    using EventParameters = std::vector<std::pair<const char*, float>>;
    // The nine stored values, and "Sequence" when the sequence number is 0 or more.
    EventParameters storedParameters(int sequence) const;
    // Playing at once, with or without the stored values: only the values set differ.
    void playNowWith(int id, bool keep, const EventParameters& parameters);
    void startEventInstance(const audio::EventDescription& description, int id, bool keep,
                            const EventParameters& parameters);
    void playSetupEvents();
    void setMusicParameter(const std::string& name, float value);
    void releaseHeldSounds();
    bool isHeldForChord(int id) const;
    void processRecords();
    void onTimelineBeat(const MarkerRecord& record);
    void checkStartBeat(int beatNumber);
    void onBeat();
    bool stepSequence();
    void dropStoppedKeptInstances();
    void handleMarkerCommand(const std::vector<std::string>& pieces);
    void defineChord(int chordId, const std::string& names);
    ChordRecord* findChord(int chordId);
    void addSequenceSound(int id);

    Setup setup;
    std::unique_ptr<audio::System> studioSystem;
    Pair gamePair;
    Pair sfxPair;
    std::string gameBankPath;
    std::string gameStringsPath;
    std::string sfxBankPath;
    std::string sfxStringsPath;
    std::string gameBankName;
    std::string sfxBankName;
    bool tempoMode = false;
    bool ambientSession = true;
    bool interrupted = false;

    EventTable sfxEvents;
    NameTable sfxEventIds;
    EventTable gameEvents;
    NameTable gameEventIds;
    EventTable musicEvents;
    std::unordered_map<int, audio::EventInstance> musicInstances;

    std::array<int, sound::kCount> pendingBeatSounds{};
    std::unordered_set<int> playedThisFrame;
    std::vector<KeptInstance> keptInstances;
    int level = 1;
    int level1 = 1;
    float levelProgression = 0;
    float progression = 0;
    float speedChangeProgression = 0;
    int changingSpeed = 0;
    int matchCount = 0;
    float tilesDropping = 0;
    int beat = 0;
    int bar = 0;
    bool clockRunning = false;
    float beatPeriod = 0;
    float beatTime = 0;
    bool chordArmed = false;
    float chordThreshold = 0;
    std::vector<ChordRecord> chords;
    SequenceState sequence;
    std::vector<int> startBeats;
    bool startBeatEnabled = false;

    double mixCarry = 0;  // sample frames owed to the mix, under one
    std::vector<MarkerRecord> markerQueue;    // guarded by `mutex`
    std::vector<MarkerRecord> takenRecords;   // the main thread's, reused to spare allocations
};
