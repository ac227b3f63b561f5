// The audio-event layer's entry point: owns the mixer, its output and the loaded banks.
//
// Threads: every call may come from the main thread; the output mixes on its own thread (SDL's
// audio thread, or the null output's) and delivers timeline callbacks there, with no lock held,
// so the main thread never waits for a callback and the mixing thread never allocates or frees.
// Two threads of the layer's own work beside them: the sample loader decodes banks' samples in
// the background, and the stream feeder decodes long sounds a little ahead of the mix. Neither
// the main thread nor the mix ever waits for them (an offline mix waits for the feeder). What
// an unloaded bank held is freed by the main thread once no mix under way can still read it.
// Tests use OutputMode::Offline and drive the mixer with advance(), which mixes on the calling
// thread.
#pragma once

#include "game/app/audio/AudioTypes.h"
#include "game/app/audio/Bank.h"
#include "game/app/audio/EventDescription.h"
#include "game/app/audio/Sample.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Mixer;
class Output;
class SampleCache;
class SampleLoader;
struct EventData;

// When a bank's sample data is read and decoded.
enum class SampleLoading {
    AtLoad,      // before loadBankFile returns; a sample that fails refuses the bank
    Background,  // on the loader's thread after loadBankFile returns; see loadBankFile
    // As Background, but a mix that comes to an instance with a timeline callback started
    // before its samples are in waits for them (a paused loader holds it up): the instance
    // starts at once, as at load, so its callbacks come at the same point of the mix whatever
    // the loader's speed. Other sounds start when their samples are in, as in Background, so
    // loading a bank holds nothing up but a timeline the caller follows. For a mix on the
    // caller's clock.
    BackgroundAwaited
};

class System {
public:
    static std::unique_ptr<System> create();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Before initialize. A rate of 0 keeps the default (48000 Hz); the mix itself is stereo,
    // whatever speaker mode is asked for.
    bool setSoftwareFormat(int sampleRate, SpeakerMode mode, int rawSpeakers);
    bool initialize(int maxVoices, OutputMode mode = OutputMode::Device);
    bool isInitialized() const { return initialized_; }

    // Decoded sample data is held in memory, so a few kilobytes of low-rate samples can ask for
    // gigabytes: a bank whose samples would pass either limit is refused.
    static constexpr std::size_t kDefaultBankSampleBytes = std::size_t{160} << 20;
    static constexpr std::size_t kDefaultSystemSampleBytes = std::size_t{384} << 20;
    void setSampleMemoryLimits(std::size_t perBank, std::size_t allBanks);
    // Banks loaded from now on take their decoded samples from `cache` and leave new ones there;
    // null (the default) decodes every sample at every load.
    void setSampleCache(std::shared_ptr<SampleCache> cache);
    // For banks loaded from now on. initialize picks AtLoad offline, where everything runs on the
    // caller's clock, and Background otherwise.
    void setSampleLoading(SampleLoading loading);
    SampleLoading getSampleLoading() const { return sampleLoading_; }
    // Returns once the sample data of every bank loaded so far is in (at once when loading at
    // load). Not while the loading is paused.
    void flushSampleLoading();
    // A paused loader starts on no further bank until it is resumed.
    void pauseSampleLoading(bool paused);
    // Sounds at least this long that need no rate conversion and change no pitch are streamed:
    // kept encoded (with their head decoded) and decoded a little ahead of the mix while they
    // play. For banks loaded from now on; infinity decodes every sound whole. Shorter sounds are
    // decoded whole: most of one would be its head anyway.
    static constexpr double kDefaultStreamFromSeconds = 0.4;
    void setStreamFromSeconds(double seconds);

    // Once a frame on the main thread: frees released instances that have stopped, and what
    // unloaded banks held.
    void update();

    void mixerSuspend();
    void mixerResume();
    bool isMixerSuspended() const;

    // Mixes `frames` frames on the calling thread, into `out` (frames * 2 floats) when given.
    // False, with nothing advanced, while suspended or before initialize.
    bool advance(std::int64_t frames, float* out = nullptr);

    int getSampleRate() const { return sampleRate_; }
    SpeakerMode getSpeakerMode() const { return speakerMode_; }
    int getMaxVoices() const { return maxVoices_; }
    std::string getOutputName() const;
    // Closes the output and opens it again as initialize did, for a sound card that went away
    // and came back (or a new default one). False before initialize or with nothing opened.
    bool reopenOutput();
    // Whether `deviceId` (as SDL's removal event names it) is the sound card being mixed to.
    bool isOutputDevice(std::uint32_t deviceId) const;

    // Loads an event bank or a strings bank (told apart by their content). An invalid handle
    // when the file is missing, damaged, over the memory limits or clashes with a loaded bank;
    // `error` says why. A path that is loaded already gives the loaded bank's handle, with
    // LoadResult::AlreadyLoaded, so a pair whose second file failed can simply be loaded again.
    // A bank unloaded and loaded again before the next update, its file unchanged (the same
    // size and time), takes its samples back instead of decoding them again.
    //
    // Loading in the background, the bank's events are there at once and its samples follow:
    // an instance started before its event's samples are in starts when they are (until then it
    // is playing, silent, at position 0), and an event's length reads 0 until then. The damage
    // and the limits that refuse a bank at load are found later there: the loader logs one line
    // and the bank's events whose samples it could not load stay silent.
    Bank loadBankFile(const std::string& path, std::string* error = nullptr, LoadResult* result = nullptr);
    // Through the paths of the loaded strings banks; invalid when the path is unknown.
    EventDescription getEvent(const std::string& path);
    // The same, but only among the events of `bank`, so two banks may carry one path.
    EventDescription getEvent(const std::string& path, const Bank& bank);

    int getBankCount() const;
    int getInstanceCount() const;
    // Instances playing now, unpaused (one fading out after a stop is on its way out and not
    // counted); with `loopingOnly`, only those of looping events, which only a stop ends.
    int getPlayingInstanceCount(bool loopingOnly = false) const;
    // The memory the loaded banks' samples take: decoded frames, and the encoded files of the
    // streamed ones.
    std::size_t getSampleBytes() const;

private:
    friend class Bank;
    friend class EventDescription;
    friend class EventInstance;
    struct LoadedBank;

    System();
    bool openOutput(OutputMode mode);
    struct SampleBudget;
    struct SampleJob;
    struct Retired;
    struct FileStamp;
    bool readDocument(const std::string& path, LoadedBank& bank, std::string& error) const;
    std::shared_ptr<SampleJob> makeSampleJob(const LoadedBank& bank, const SampleBudget& budget) const;
    bool loadSamples(SampleJob& job, std::string& error);
    bool loadSample(SampleJob& job, const std::string& file, std::vector<std::uint8_t>* bytes, std::string& error);
    void loadSamplesInBackground(const std::shared_ptr<SampleJob>& job);
    enum class Installed { Yes, BankGone, OverLimit };
    Installed installSample(SampleJob& job, const std::string& file, const std::shared_ptr<const Sample>& sample);
    void giveUpSamples(SampleJob& job, const std::string& message);
    Bank registerBank(std::unique_ptr<LoadedBank> bank, std::string* error, LoadResult* result);
    std::unique_ptr<LoadedBank> takeKept(const std::string& path, const FileStamp& stamp);
    void retire(std::unique_ptr<LoadedBank> bank, std::uint64_t mix);
    void freeRetired(bool dropKept);
    std::size_t loadedSampleBytes() const;
    Bank alreadyLoaded(const LoadedBank& bank, std::string* error, LoadResult* result);
    std::string clashWithLoaded(const LoadedBank& bank) const;
    LoadedBank* findBank(std::uint64_t id) const;
    LoadedBank* findBank(const std::string& path) const;
    std::shared_ptr<EventData> findEvent(std::uint64_t bankId, std::size_t index) const;
    bool unloadBank(std::uint64_t id);
    std::string bankPath(std::uint64_t id) const;
    int bankEntryCount(std::uint64_t id) const;
    std::vector<EventDescription> bankEvents(std::uint64_t id);
    Mixer& mixer() const { return *mixer_; }

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<Output> output_;
    std::shared_ptr<SampleCache> sampleCache_;  // guarded by the mixer's lock
    std::vector<std::unique_ptr<LoadedBank>> banks_;  // in load order; guarded by the mixer's lock
    // Unloaded banks whose samples a reload may take back, until the next update, and what
    // unloaded banks held until no mix under way can read it; the main thread's.
    std::vector<Retired> kept_;
    std::vector<Retired> retired_;
    std::unique_ptr<SampleLoader> loader_;
    SampleLoading sampleLoading_ = SampleLoading::AtLoad;
    bool sampleLoadingChosen_ = false;
    double streamFromSeconds_ = kDefaultStreamFromSeconds;
    std::uint64_t nextBankId_ = 1;
    int sampleRate_ = 48000;
    SpeakerMode speakerMode_ = SpeakerMode::Stereo;
    int maxVoices_ = 0;
    std::size_t bankSampleLimit_ = kDefaultBankSampleBytes;  // both guarded by the mixer's lock
    std::size_t systemSampleLimit_ = kDefaultSystemSampleBytes;
    OutputMode outputMode_ = OutputMode::Offline;
    bool initialized_ = false;
};

}  // namespace audio
