/*
 * Plays effects and music from two bank pairs, and lets the music's timeline steer the game.
 * Loading a pair fills tables from sound id to event; playSound starts an instance at once or, in
 * tempo mode, queues the id for a beat. Timeline callbacks only queue records under a lock; update
 * takes them, runs the markers as small commands and releases queued sounds on beats. Markers can
 * hold sounds back for a chord or collect them into a sequence, which the beat clock in update
 * steps. Unloading the game pair resets this music state.
 */
#include "game/app/AudioManager.h"

#include "game/app/LaunchOptions.h"
#include "game/app/audio/System.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SDLEventHandler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

constexpr const char* kSfxBase = "TilvanSFX";
constexpr const char* kGameBase = "Tilvan";
constexpr int kLastSfxId = 28;
constexpr int kFirstBeatId = 30;
constexpr int kSequenceId = 43;
constexpr int kSetupEventsId = 134;
// Only this track and the next get the beat callback in playMusic, so they alone start and tune
// the beat clock.
constexpr int kFiniteTrackId = 53;
constexpr int kInfiniteTrackId = 54;

// The standard conversions read leading spaces and then the longest number prefix; a number out
// of range is refused like a piece that starts with no number, so no exception leaves a marker.
bool readInt(const std::string& text, int& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

bool readFloat(const std::string& text, float& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(start, &end);
    // NaN would slip through the caller's clamp, as it compares false with both limits; an
    // infinity is let through and clamped there.
    if (end == start || errno == ERANGE || std::isnan(value))
        return false;
    out = value;
    return true;
}

// Empty pieces are kept; a trailing separator adds none.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            break;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pieces;
}

// One bad piece refuses the whole list: "1,,2" fails on its empty middle piece. The output may
// then hold the pieces read before it, so callers use it only on true.
bool readInts(const std::string& text, std::vector<int>& out)
{
    out.clear();
    const std::vector<std::string> pieces = split(text, ',');
    if (pieces.empty())
        return false;
    for (const std::string& piece : pieces) {
        int value = 0;
        if (!readInt(piece, value))
            return false;
        out.push_back(value);
    }
    return true;
}

// Zero means no chord. The id found serves twice: as the key of the chord record and as the sound
// handleMarker plays for the chord.
int chordIdForLetter(const std::string& letter)
{
    if (letter == "a")
        return 44;
    if (letter == "b")
        return 45;
    if (letter == "c")
        return 46;
    return 0;
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

AudioManager* AudioManager::getInstance()
{
    // Built once, on the first call, and not deleted here, so the pointer captured by the device
    // listener and the frame callback stays valid.
    static AudioManager* instance = [] {
        Setup setup;
        setup.writablePath = engine::FileUtils::getInstance()->getWritablePath();
        setup.resourcePath = engine::FileUtils::getDefaultResourceRootPath();
        // A headless run is a test or a recording: it keeps to itself instead of the sound card,
        // and to its own step instead of a clock, so that it repeats exactly on any machine.
        const bool headless = LaunchOptions::current().headless;
        setup.output = headless ? audio::OutputMode::Offline : audio::OutputMode::Device;
        setup.mixedByFrames = headless;
        auto* manager = new AudioManager(std::move(setup));
        engine::SDLEventHandler::setAudioDeviceListener([manager](bool added, bool capture, std::uint32_t which) {
            manager->onAudioDeviceEvent(added, capture, which);
        });
        // Ahead of every scene's update, which then hears what the frame's step brought.
        if (headless)
            engine::Director::getInstance()->getScheduler()->schedulePerFrame(
                [manager](float dt) { manager->mixFrame(dt); }, manager, std::numeric_limits<int>::min(), false);
        return manager;
    }();
    return instance;
}

// Loads only the effects pair. The game pair's paths are worked out too, but that pair is loaded
// separately, through loadGameBank.
AudioManager::AudioManager(Setup setupIn) : setup(std::move(setupIn)), studioSystem(audio::System::create())
{
    std::tie(sfxBankPath, sfxStringsPath) = resolveBankPaths(kGameBase, BankKind::sfx);
    std::tie(gameBankPath, gameStringsPath) = resolveBankPaths(kGameBase, BankKind::game);
    studioSystem->setSoftwareFormat(0, audio::SpeakerMode::Surround51, 0);
    if (setup.mixedByFrames)
        studioSystem->setSampleLoading(audio::SampleLoading::BackgroundAwaited);
    studioSystem->initialize(1024, setup.output);
    studioSystem->setSampleCache(setup.sampleCache);
    loadSfxBank(getBankFileNames(kGameBase, BankKind::sfx).first);
}

AudioManager::~AudioManager()
{
    unloadGameBank();
    unloadSfxBank();
}

// Only the tempo kind uses the base: "Tilvan" gives "TilvanTempo.bank" and
// "TilvanTempo.strings.bank". The first name also identifies a loaded pair in the early returns of
// the loaders.
std::pair<std::string, std::string> AudioManager::getBankFileNames(const std::string& base, BankKind kind)
{
    std::string name = base;
    switch (kind) {
    case BankKind::sfx: name = kSfxBase; break;
    case BankKind::game: name = kGameBase; break;
    case BankKind::tempo: name = base + "Tempo"; break;
    }
    return {name + ".bank", name + ".strings.bank"};
}

std::pair<std::string, std::string> AudioManager::resolveBankPaths(const std::string& base, BankKind kind) const
{
    // The two files of a pair are looked for apart, so a bank dropped into the data folder still
    // finds its strings among the resources.
    auto resolve = [this](const std::string& file) {
        const std::string writable = setup.writablePath + file;
        // The resource path is returned without a look at the disk, so a file missing from both
        // places shows up as a load error in loadPair.
        return fileExists(writable) ? writable : setup.resourcePath + "/audio/" + file;
    };
    const auto [bankFile, stringsFile] = getBankFileNames(base, kind);
    return {resolve(bankFile), resolve(stringsFile)};
}

// Unloading first clears both bank names; otherwise the loaders could see the same name and return
// without reading the files again.
void AudioManager::reloadBanks(const std::string& base)
{
    unloadGameBank();
    unloadSfxBank();
    const BankKind kind = gameBankKind();
    std::tie(gameBankPath, gameStringsPath) = resolveBankPaths(base, kind);
    loadGameBank(getBankFileNames(base, kind).first);
    loadSfxBank(getBankFileNames(kSfxBase, BankKind::sfx).first);
}

void AudioManager::switchGameBank(const std::string& base)
{
    const BankKind kind = gameBankKind();
    const std::string fileName = getBankFileNames(base, kind).first;
    if (fileName == gameBankName)
        return;
    std::tie(gameBankPath, gameStringsPath) = resolveBankPaths(base, kind);
    loadGameBank(fileName);
}

bool AudioManager::loadPair(const std::string& bankPath, const std::string& stringsPath, Pair& pair)
{
    std::string error;
    pair.bank = studioSystem->loadBankFile(bankPath, &error);
    if (!pair.bank.isValid()) {
        engine::printLog("audio: %s", error.c_str());
        return false;
    }
    pair.strings = studioSystem->loadBankFile(stringsPath, &error);
    if (!pair.strings.isValid()) {
        // Half a pair would stay loaded under no name, and every retry would add another copy.
        engine::printLog("audio: %s", error.c_str());
        pair.bank.unload();
        pair.bank = {};
        return false;
    }
    return true;
}

void AudioManager::unloadPair(Pair& pair)
{
    pair.bank.unload();
    pair.strings.unload();
    pair = {};
}

void AudioManager::loadSfxBank(const std::string& fileName)
{
    if (fileName == sfxBankName)
        return;
    if (!sfxBankName.empty())
        unloadSfxBank();
    if (!loadPair(sfxBankPath, sfxStringsPath, sfxPair))
        return;
    registerSfxEvents();
    for (const auto& [id, description] : sfxEvents)
        description.loadSampleData();
    // The name is set last: after a failed load it is still empty, and the next call tries again
    // instead of returning early.
    sfxBankName = fileName;
}

void AudioManager::loadGameBank(const std::string& fileName)
{
    if (fileName == gameBankName)
        return;
    if (!gameBankName.empty())
        unloadGameBank();
    if (!loadPair(gameBankPath, gameStringsPath, gamePair))
        return;
    registerGameEvents();
    for (const auto& [id, description] : gameEvents)
        description.loadSampleData();
    // Each music event gets one standing instance for as long as the bank is loaded. playMusic
    // starts it and setMusicParameter writes to it, playing or not.
    for (const auto& [id, description] : musicEvents)
        musicInstances.emplace(id, description.createInstance());
    gameBankName = fileName;
}

void AudioManager::unloadSfxBank()
{
    if (!sfxBankName.empty()) {
        for (const auto& [id, description] : sfxEvents) {
            description.unloadSampleData();
            description.releaseAllInstances();
        }
        sfxEvents.clear();
        unloadPair(sfxPair);
    }
    sfxBankName.clear();
}

void AudioManager::unloadGameBank()
{
    if (!gameBankName.empty()) {
        for (auto& [id, instance] : musicInstances)
            instance.release();
        for (const auto& [id, description] : gameEvents) {
            description.unloadSampleData();
            description.releaseAllInstances();
        }
        gameEvents.clear();
        gameEventIds.clear();
        musicEvents.clear();
        musicInstances.clear();
        unloadPair(gamePair);
    }
    resetMusicState();
    gameBankName.clear();
}

// Fetches nothing and only passes the completion to the scheduler for the main thread. An empty
// function is dropped here, as calling it later would throw.
void AudioManager::downloadBanks(std::function<void()> completion)
{
    if (!completion)
        return;
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(completion));
}

void AudioManager::downloadBank(const std::string&) {}

void AudioManager::downloadStringsBank(const std::string&) {}

void AudioManager::onAudioInterruption(int type)
{
    if (type == kInterruptionBegan) {
        interrupted = true;
        studioSystem->mixerSuspend();
    } else if (type == kInterruptionEnded) {
        interrupted = false;
        // The output is reopened before mixing resumes, since the device may have changed during
        // the break.
        studioSystem->reopenOutput();
        studioSystem->mixerResume();
    }
}

// Losing the playback device in use counts as an interruption, and the next playback device to
// appear ends it, whichever it is. Capture devices and the loss of an idle device change nothing.
void AudioManager::onAudioDeviceEvent(bool added, bool capture, std::uint32_t which)
{
    if (capture)
        return;
    if (!added && !interrupted && studioSystem->isOutputDevice(which))
        onAudioInterruption(kInterruptionBegan);
    else if (added && interrupted)
        onAudioInterruption(kInterruptionEnded);
}

// --- Event tables ---

// Looked up in the pair being registered: ids 22 to 28 are in both pairs, and an entry taken
// from the other pair would fall silent when that pair unloads.
void AudioManager::registerEvent(const Pair& pair, const std::string& name, int id, EventTable& ids,
                                 NameTable& names)
{
    const audio::EventDescription description = pair.bank.getEvent("event:/" + name);
    // The name is recorded even when the bank lacks the event: findSoundId then still answers the
    // id, but this pair has nothing to start for it.
    names.emplace(name, id);
    if (description.isValid())
        ids.emplace(id, description);
}

void AudioManager::registerMusicEvent(const std::string& name, int id)
{
    const audio::EventDescription description = gamePair.bank.getEvent("event:/" + name);
    if (description.isValid())
        musicEvents.emplace(id, description);
}

void AudioManager::registerSfxEvents()
{
    for (int id = 1; id <= kLastSfxId; ++id)
        registerEvent(sfxPair, sound::eventName(id), id, sfxEvents, sfxEventIds);
}

void AudioManager::registerGameEvents()
{
    auto game = [this](int from, int to) {
        for (int id = from; id <= to; ++id)
            registerEvent(gamePair, sound::eventName(id), id, gameEvents, gameEventIds);
    };
    // The ranges leave out 29 and 47 to 52, while 53 to 55 and 133 go to the music table. The
    // second range holds the sequence sound 43 and the chord sounds 44 to 46.
    game(22, 28);
    game(30, 46);
    game(56, 132);
    game(kSetupEventsId, kSetupEventsId);
    for (int id : {53, 54, 55, 133})
        registerMusicEvent(sound::eventName(id), id);
}

int AudioManager::findSoundId(const std::string& name) const
{
    if (const auto it = sfxEventIds.find(name); it != sfxEventIds.end())
        return it->second;
    if (const auto it = gameEventIds.find(name); it != gameEventIds.end())
        return it->second;
    return sound::kNoSound;
}

audio::EventInstance AudioManager::getMusicInstance(int id) const
{
    const auto it = musicInstances.find(id);
    return it != musicInstances.end() ? it->second : audio::EventInstance();
}

int AudioManager::getPlayingInstanceCount() const
{
    return studioSystem->getPlayingInstanceCount();
}

int AudioManager::getPlayingLoopCount() const
{
    return studioSystem->getPlayingInstanceCount(true);
}

int AudioManager::getPendingBeatSound(int id) const
{
    return id >= sound::kFirstId && id <= sound::kLastId ? pendingBeatSounds[static_cast<std::size_t>(id)] : 0;
}

// --- Playing ---

bool AudioManager::shouldSkipSound(int id) const
{
    // This check also guards queueBeatSound, which uses the id as an array index.
    if (id < sound::kFirstId || id > sound::kLastId)
        return true;
    // With effects off, tempo mode still lets the ids above 28 through: 30 passes, 12 does not.
    // Outside tempo mode neither does.
    if (!sfxEnabled && !(tempoMode && id > kLastSfxId))
        return true;
    // An id is played once per frame at most; update empties the set.
    return playedThisFrame.count(id) != 0;
}

// Outside tempo mode, or for an id below 30, the sound starts now. Otherwise it waits for a beat
// and then starts with keepInstance false and no sequence number, whatever was passed here.
void AudioManager::playSound(int id, bool keepInstance, int sequenceNumber)
{
    if (id < kFirstBeatId || !tempoMode) {
        playSoundNow(id, keepInstance, sequenceNumber);
        return;
    }
    // The music hears the move at once, so it can answer it on the beat.
    if (const char* name = sound::eventName(id); name && gameEventIds.count(name) && gameEventIds.at(name) == id)
        setMusicParameter(name, 1);
    queueBeatSound(id);
}

void AudioManager::playSoundNow(int id, bool keepInstance, int sequenceNumber)
{
    playNowWith(id, keepInstance, storedParameters(sequenceNumber));
}

void AudioManager::playSoundWithParameter(int id, const std::string& name, bool keepInstance, float value)
{
    if (tempoMode) {
        queueBeatSound(id);
        return;
    }
    playSoundNowWithParameter(id, name, keepInstance, value);
}

void AudioManager::playSoundNowWithParameter(int id, const std::string& name, bool keepInstance, float value)
{
    playNowWith(id, keepInstance, {{name.c_str(), value}});
}

// These are the values the setters and the beat records left behind, so an effect starts in step
// with the music.
AudioManager::EventParameters AudioManager::storedParameters(int sequence) const
{
    EventParameters parameters = {
        {"LevelProgression", levelProgression},
        {"Level", static_cast<float>(level)},
        {"Level1", static_cast<float>(level1)},
        {"Progression", progression},
        {"SpeedChangeProgression", speedChangeProgression},
        {"ChangingSpeed", static_cast<float>(changingSpeed)},
        {"Beat", static_cast<float>(beat)},
        {"Bar", static_cast<float>(bar)},
        {"MatchCount", static_cast<float>(matchCount)},
    };
    if (sequence >= 0)
        parameters.emplace_back("Sequence", static_cast<float>(sequence));
    return parameters;
}

void AudioManager::playNowWith(int id, bool keep, const EventParameters& parameters)
{
    if (shouldSkipSound(id))
        return;
    if (const auto it = gameEvents.find(id); it != gameEvents.end())
        startEventInstance(it->second, id, keep, parameters);
    if (const auto it = sfxEvents.find(id); it != sfxEvents.end())
        startEventInstance(it->second, id, keep, parameters);
    playedThisFrame.insert(id);
}

void AudioManager::startEventInstance(const audio::EventDescription& description, int id, bool keep,
                                      const EventParameters& parameters)
{
    audio::EventInstance instance = description.createInstance();
    // Parameters go in before the start, so the first moment of sound already follows them.
    for (const auto& [name, value] : parameters)
        instance.setParameterByName(name, value);
    instance.start();
    // A looping instance let go at once would sound until its bank unloads, out of reach of
    // stopSound: it is kept whatever the caller asked.
    if (keep || description.isLooping())
        keptInstances.push_back({id, instance});
    else
        instance.release();
}

void AudioManager::queueBeatSound(int id)
{
    if (shouldSkipSound(id))
        return;
    // A sound that belongs to the sequence is only marked; stepSequence then answers all marks
    // with the one sequence sound.
    for (SequenceEntry& entry : sequence.entries) {
        if (entry.soundId == id) {
            entry.marked = 1;
            return;
        }
    }
    // Set to 1 rather than counted up: three requests before a beat give one sound.
    pendingBeatSounds[static_cast<std::size_t>(id)] = 1;
}

void AudioManager::playPendingBeatSounds()
{
    releaseHeldSounds();
}

// Plays each queued sound that no chord holds back, in id order. Held ones keep their count and
// are asked again on the next call, so they come out once the chord is disarmed or the progression
// falls below the threshold.
void AudioManager::releaseHeldSounds()
{
    for (int id = sound::kFirstId; id <= sound::kLastId; ++id) {
        int& count = pendingBeatSounds[static_cast<std::size_t>(id)];
        if (count >= 1 && !isHeldForChord(id)) {
            playSoundNow(id, false, -1);
            --count;
        }
    }
}

// Applies the same condition as handleMarker: chords must be armed and the progression at or above
// the threshold, so with a threshold of 40 nothing is held at 39.
bool AudioManager::isHeldForChord(int id) const
{
    if (!chordArmed || progression < chordThreshold)
        return false;
    return std::any_of(chords.begin(), chords.end(), [id](const ChordRecord& chord) {
        return std::find(chord.soundIds.begin(), chord.soundIds.end(), id) != chord.soundIds.end();
    });
}

// Reaches the music and the kept instances only; an instance released at its start is in neither
// list. A kept one stays listed until dropStoppedKeptInstances finds it stopped.
void AudioManager::stopSound(int id, bool allowFadeOut)
{
    if (shouldSkipSound(id))
        return;
    const audio::StopMode mode = allowFadeOut ? audio::StopMode::AllowFadeOut : audio::StopMode::Immediate;
    if (const auto it = musicInstances.find(id); it != musicInstances.end())
        it->second.stop(mode);
    for (KeptInstance& kept : keptInstances)
        if (kept.soundId == id)
            kept.instance.stop(mode);
}

void AudioManager::setSoundPaused(int id, bool paused)
{
    if (shouldSkipSound(id))
        return;
    if (const auto it = musicInstances.find(id); it != musicInstances.end())
        it->second.setPaused(paused);
}

void AudioManager::playMusic(int id)
{
    if (shouldSkipSound(id))
        return;
    const auto it = musicInstances.find(id);
    if (it == musicInstances.end())
        return;
    audio::EventInstance& instance = it->second;
    if (instance.isValid()) {
        // Chords start disarmed, so the new track must arm them with its own "o" marker. The
        // callback is set before the start so that the first marker or beat is not lost.
        if (id == kFiniteTrackId || id == kInfiniteTrackId) {
            chordArmed = false;
            // onFmodEvent finds its manager through this pointer; without it the event is dropped.
            instance.setUserData(this);
            instance.setCallback(&AudioManager::onFmodEvent,
                                 audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
        }
        instance.start();
    }
    playSetupEvents();
}

// Starts event 134 alongside the music; markers on its timeline run through handleMarker like
// those of a track. Beats are not asked for, so it does not disturb the clock. The handle is
// released at once, as nothing here needs it again.
void AudioManager::playSetupEvents()
{
    const auto it = gameEvents.find(kSetupEventsId);
    if (it == gameEvents.end())
        return;
    audio::EventInstance setupInstance = it->second.createInstance();
    setupInstance.setUserData(this);
    setupInstance.setCallback(&AudioManager::onFmodEvent, audio::CallbackTimelineMarker);
    setupInstance.start();
    setupInstance.release();
}

// --- Parameters ---

void AudioManager::setMusicParameter(const std::string& name, float value)
{
    for (auto& [id, instance] : musicInstances)
        instance.setParameterByName(name, value);
}

// Keeps a copy besides telling the music: storedParameters hands it to effects started later. Most
// setters below follow the same pattern.
void AudioManager::setLevel(int value)
{
    level = value;
    setMusicParameter("Level", static_cast<float>(value));
}

void AudioManager::setLevel1(int value)
{
    level1 = value;
    setMusicParameter("Level1", static_cast<float>(value));
}

void AudioManager::setLevelProgression(float value)
{
    levelProgression = value;
    setMusicParameter("LevelProgression", value);
}

void AudioManager::setSpeedChangeProgression(float value)
{
    speedChangeProgression = value;
    setMusicParameter("SpeedChangeProgression", value);
}

void AudioManager::setMatchCount(int value)
{
    matchCount = value;
    setMusicParameter("MatchCount", static_cast<float>(value));
}

void AudioManager::setChangingSpeed(int value)
{
    changingSpeed = value;
    setMusicParameter("ChangingSpeed", static_cast<float>(value));
}

void AudioManager::setProgression(float value)
{
    progression = value;
    setMusicParameter("Progression", value);
}

void AudioManager::setProgressionParameter(const std::string& name, float value)
{
    progression = value;
    setMusicParameter(name, value);
}

void AudioManager::setTilesDropping(float value)
{
    tilesDropping = value;
    setMusicParameter("TilesDropping", value);
}

// The value lasts until the next marker is handled, as handleMarker ends by setting it back to 0.
void AudioManager::startSpeedChange()
{
    setMusicParameter("SpeedChange", 100);
}

// Markers do not clear this one; it stays until resetSpeedChangeEnd.
void AudioManager::startSpeedChangeEnd()
{
    setMusicParameter("SpeedChangeEnd", 100);
}

void AudioManager::resetSpeedChange()
{
    for (const char* name : {"SpeedChange", "SpeedChangeB", "SpeedChangeC"})
        setMusicParameter(name, 0);
}

void AudioManager::resetSpeedChangeEnd()
{
    setMusicParameter("SpeedChangeEnd", 0);
}

// Resets the members without writing to the music instances; unloadGameBank calls this after
// dropping them. Both levels start at 1, the other numbers at 0.
void AudioManager::resetMusicState()
{
    sequence = SequenceState{};
    chords.clear();
    chordArmed = false;
    tilesDropping = 0;
    progression = 0;
    chordThreshold = 0;
    level = 1;
    level1 = 1;
    levelProgression = 0;
    speedChangeProgression = 0;
    changingSpeed = 0;
    changeSpeedOn = false;
    changeSpeedTrigger = false;
    beat = 0;
    bar = 0;
    startBeatEnabled = false;
}

// --- The frame, the callback and the beat clock ---

void AudioManager::onFmodEvent(audio::CallbackType type, audio::EventInstance instance, const void* info)
{
    auto* manager = static_cast<AudioManager*>(instance.getUserData());
    if (!manager || !info)
        return;
    MarkerRecord record;
    if (type == audio::CallbackTimelineMarker) {
        const auto* marker = static_cast<const audio::TimelineMarkerInfo*>(info);
        record.kind = MarkerRecord::Kind::marker;
        record.name = marker->name ? marker->name : "";
    } else if (type == audio::CallbackTimelineBeat) {
        const auto* beatInfo = static_cast<const audio::TimelineBeatInfo*>(info);
        record.kind = MarkerRecord::Kind::beat;
        record.bar = beatInfo->bar;
        record.beat = beatInfo->beat;
        record.tempo = beatInfo->tempo;
    } else {
        return;
    }
    std::lock_guard lock(manager->mutex);
    manager->markerQueue.push_back(std::move(record));
}

// Records come first, so a new tempo or sequence already counts for this step. At most one beat is
// taken per call: with a period of 0.5 s, a beatTime of 1.2 s fires one beat and leaves 0.7 s,
// which fires another on the next call.
void AudioManager::update(float dt)
{
    processRecords();
    if (clockRunning)
        beatTime += dt;
    studioSystem->update();
    if (clockRunning && beatTime >= beatPeriod) {
        onBeat();
        beatTime -= beatPeriod;
    }
    playedThisFrame.clear();
    dropStoppedKeptInstances();
}

void AudioManager::updateFmod()
{
    studioSystem->update();
}

void AudioManager::mixFrame(float seconds)
{
    // The fraction is carried over so that no time is lost: at 44100 Hz, 0.0167 s is 736.47
    // frames, so 736 are mixed and 0.47 waits for the next call. Negative time counts as zero.
    mixCarry += static_cast<double>(std::max(seconds, 0.0f)) * studioSystem->getSampleRate();
    const auto frames = static_cast<std::int64_t>(mixCarry);
    mixCarry -= static_cast<double>(frames);
    studioSystem->advance(frames);
}

void AudioManager::processRecords()
{
    {
        // Swapping under the lock keeps the callback's wait short. The handlers then run unlocked,
        // so records may arrive while they work; those wait for the next update.
        std::lock_guard lock(mutex);
        takenRecords.swap(markerQueue);
    }
    for (const MarkerRecord& record : takenRecords) {
        if (record.kind == MarkerRecord::Kind::marker)
            handleMarker(record.name);
        else
            onTimelineBeat(record);
    }
    takenRecords.clear();
}

void AudioManager::onTimelineBeat(const MarkerRecord& record)
{
    // Stored before the release below, because the released sounds take beat and bar from
    // storedParameters.
    beat = record.beat;
    bar = record.bar;
    releaseHeldSounds();
    clockRunning = true;
    // A tempo below 1 has no beats on the main thread's clock at all.
    const float wholeTempo = std::trunc(record.tempo);
    // A tempo of 120.7 counts as 120 and gives 0.5 s per beat.
    beatPeriod = wholeTempo >= 1 ? 60.0f / wholeTempo : std::numeric_limits<float>::infinity();
    // When the period shrinks from 1.5 s to 0.5 s with 1.2 s gone, the time is cut to 0.5 s: one
    // beat is due at once instead of a backlog of two.
    beatTime = std::min(beatTime, beatPeriod);
    checkStartBeat(record.beat);
}

void AudioManager::checkStartBeat(int beatNumber)
{
    if (startBeatEnabled && std::find(startBeats.begin(), startBeats.end(), beatNumber) != startBeats.end())
        startBeatHit = true;
}

// Only mode 2 steps the sequence. With the pattern 4,2 a step played at index 0 is followed by the
// next after four beats, then after two, then four again. If nothing is marked when the count runs
// out, it stays at or below zero and each later beat tries again until a sound is marked.
void AudioManager::onBeat()
{
    if (sequence.mode != 2)
        return;
    --sequence.countdown;
    if (sequence.countdown > 0 || !stepSequence() || sequence.pattern.empty())
        return;
    sequence.countdown = sequence.pattern[static_cast<std::size_t>(sequence.index)];
    sequence.index = (sequence.index + 1) % static_cast<int>(sequence.pattern.size());
}

// However many entries are marked, sound 43 is played once and all marks are cleared. The instance
// is kept on every step but the one at index 0.
bool AudioManager::stepSequence()
{
    const bool marked = std::any_of(sequence.entries.begin(), sequence.entries.end(),
                                    [](const SequenceEntry& entry) { return entry.marked >= 1; });
    if (!marked)
        return false;
    playSoundNow(kSequenceId, sequence.index != 0, -1);
    for (SequenceEntry& entry : sequence.entries)
        entry.marked = 0;
    return true;
}

void AudioManager::dropStoppedKeptInstances()
{
    // A kept instance whose bank went away reads as stopped too, so it is dropped the same way.
    auto stopped = std::remove_if(keptInstances.begin(), keptInstances.end(), [](KeptInstance& kept) {
        // A fading instance is not stopped yet and stays. Releasing inside the predicate works
        // because remove_if calls it exactly once per element.
        if (kept.instance.getPlaybackState() != audio::PlaybackState::Stopped)
            return false;
        kept.instance.release();
        return true;
    });
    keptInstances.erase(stopped, keptInstances.end());
}

// --- The marker language ---

void AudioManager::handleMarker(const std::string& name)
{
    std::vector<int> released;
    bool chordTaken = false;
    int chordId = 0;
    // The letter is matched before the names below, and taking the chord disarms it, so the next
    // beat no longer holds its sounds back. A letter with no chord defined leaves the chords
    // armed.
    if (chordArmed && (chordId = chordIdForLetter(name)) != 0) {
        if (const ChordRecord* chord = findChord(chordId)) {
            released = chord->soundIds;
            chordTaken = true;
            chordArmed = false;
        }
    }

    if (name == "x")
        chordArmed = false;
    else if (name == "o")
        chordArmed = true;
    else if (name == "changeSpeed:from" || name == "cs:from")
        changeSpeedFrom = true;
    else if (name == "changeSpeed:to" || name == "cs:to")
        changeSpeedFrom = false;
    else if (name == "track-complete")
        trackComplete = true;
    else if (name == "changeSpeed:on" || name == "cs:on")
        changeSpeedOn = true;
    else if (name == "changeSpeed:off" || name == "cs:off")
        changeSpeedOn = false;
    else if (name == "changeSpeed" || name == "cs")
        changeSpeedTrigger = true;
    else if (name == "showLevelChange:on" || name == "slc:on")
        showLevelChangeOn = true;
    else if (name == "showLevelChange:off" || name == "slc:off")
        showLevelChangeOn = false;
    else if (name == "showLevelChange" || name == "slc")
        showLevelChangeTrigger = true;
    else if (name == "changeSpeed:x" || name == "cs:x")
        changeSpeedTrigger = false;
    else if (const std::vector<std::string> pieces = split(name, ':'); pieces.size() >= 2)
        handleMarkerCommand(pieces);

    // With chord "a" made of ids 30 and 31 and both queued, both counts drop to 0 and sound 44
    // plays once in their place. With none queued, nothing plays.
    if (chordTaken && progression >= chordThreshold && !released.empty()) {
        bool taken = false;
        for (int id : released) {
            int& count = pendingBeatSounds[static_cast<std::size_t>(id)];
            if (count > 0) {
                --count;
                taken = true;
            }
        }
        if (taken)
            playSoundNow(chordId, false, -1);
    }
    // Every marker, known or not, sets the speed-change parameters back to 0.
    resetSpeedChange();
}

// Expects at least two pieces, which handleMarker has checked, so p[1] can be read without a test;
// each branch that reads p[2] tests for three. A command that matches no branch or has bad numbers
// is ignored.
void AudioManager::handleMarkerCommand(const std::vector<std::string>& p)
{
    const std::size_t n = p.size();
    if (p[0] == "o" && n >= 3 && p[1] == "pr") {
        float value = 0;
        if (readFloat(p[2], value))
            chordThreshold = std::clamp(value, 0.0f, 100.0f);
    } else if (p[0] == "o" && n >= 3 && chordIdForLetter(p[1]) != 0) {
        defineChord(chordIdForLetter(p[1]), p[2]);
    } else if (p[0] == "ox" && chordIdForLetter(p[1]) != 0) {
        // Ids are unique: defining a chord again extends the one there.
        const int chordId = chordIdForLetter(p[1]);
        std::erase_if(chords, [chordId](const ChordRecord& c) { return c.chordId == chordId; });
    } else if (p[0] == "sq" && n == 2 && p[1] == "x") {
        sequence.entries.clear();
    } else if (p[0] == "sq" && n >= 3 && p[1] == "d") {
        std::vector<int> numbers;
        // Appends: "sq:d:4,2" followed by "sq:d:1" adds 4, 2 and 1 to the pattern.
        if (readInts(p[2], numbers))
            sequence.pattern.insert(sequence.pattern.end(), numbers.begin(), numbers.end());
    } else if (p[0] == "sq" && n >= 3 && p[1] == "e") {
        addSequenceSound(findSoundId(p[2]));
    } else if (p[0] == "sq" && n >= 3 && p[1] == "q") {
        int mode = 0;
        if (readInt(p[2], mode))
            sequence.mode = mode;
    } else if (p[0] == "startBeat") {
        std::vector<int> numbers;
        if (readInts(p[1], numbers)) {
            startBeats = std::move(numbers);
            startBeatEnabled = true;
        }
    }
}

// The pointer goes into the chords vector, so adding or erasing a chord can make it invalid.
ChordRecord* AudioManager::findChord(int chordId)
{
    const auto chord = std::find_if(chords.begin(), chords.end(),
                                    [chordId](const ChordRecord& c) { return c.chordId == chordId; });
    return chord != chords.end() ? &*chord : nullptr;
}

// Unknown names are skipped, so a chord can end up empty; its letter still disarms the chords but
// plays nothing.
void AudioManager::defineChord(int chordId, const std::string& names)
{
    ChordRecord* record = findChord(chordId);
    if (record == nullptr) {
        chords.push_back({chordId, {}});
        record = &chords.back();
    }
    for (const std::string& name : split(names, ',')) {
        const int id = findSoundId(name);
        if (id != sound::kNoSound && std::find(record->soundIds.begin(), record->soundIds.end(), id) ==
                                         record->soundIds.end())
            record->soundIds.push_back(id);
    }
}

// Entries stay unique by id: queueBeatSound marks the first match and stops.
void AudioManager::addSequenceSound(int id)
{
    if (id == sound::kNoSound)
        return;
    const bool present = std::any_of(sequence.entries.begin(), sequence.entries.end(),
                                      [id](const SequenceEntry& entry) { return entry.soundId == id; });
    if (!present)
        sequence.entries.push_back({id, 0});
}
