/*
 * Turns bank files into playable events and owns the mixer, the output that drives it and the
 * thread that loads samples. A load copies the limits and the cache under the mixer's lock, reads
 * and decodes outside it, then takes the lock again to check for clashes and put the bank in
 * banks_. With background loading a job then decodes the samples and installs them one by one,
 * finding its bank again by id each time. An unloaded bank leaves banks_ at once, but its memory
 * waits in kept_ or retired_ until the mix that might still read it has finished. One mutex, the
 * mixer's, guards the bank lists and the limits, and destructors of instances and banks are
 * arranged to run after it is released.
 */
#include "game/app/audio/System.h"

#include "game/app/audio/BankArchive.h"
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"
#include "game/app/audio/Mixer.h"
#include "game/app/audio/NullOutput.h"
#include "game/app/audio/Sample.h"
#include "game/app/audio/SampleCache.h"
#include "game/app/audio/SampleLoader.h"
#include "game/app/audio/SdlOutput.h"

#include "engine/platform/Log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

namespace audio {

// What tells a bank file from the one loaded before under its path.
struct System::FileStamp {
    // Stays false when stat fails. Two such stamps compare equal, so loadBankFile looks for a kept
    // bank only when the stamp is known.
    bool known = false;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    static FileStamp of(const std::string& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            return {};
        return {true, static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
                static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
    }

    bool operator==(const FileStamp& other) const = default;
};

struct System::LoadedBank {
    // Stays 0 until registerBank hands out an id. Ids start at 1, so 0 can stand for "not
    // registered" in a job and "any bank" in getEvent.
    std::uint64_t id = 0;
    std::string path;
    FileStamp stamp;
    std::string name;
    bool strings = false;
    std::vector<std::shared_ptr<EventData>> events;
    // Event id to its position in events, the same index an EventDescription carries; events must
    // not be reordered once this is filled.
    std::map<std::string, std::size_t> indexById;
    std::map<std::string, std::string> paths;  // strings bank: "event:/..." -> event id
    // Counts towards the system limit. It is set in one go when loading at load, and grows with
    // each installed sample in the background.
    std::size_t sampleBytes = 0;
    bool samplesIn = false;      // every sample is in: a reload may take them back
    bool failedSamples = false;  // some were given up; a reload tries them again
};

// What a bank being read may still decode, taken under the lock before reading starts.
struct System::SampleBudget {
    // Limits as they stood when the load began. The two limits also word the refusals; systemLeft
    // is the room the other loaded banks left at that moment, so installSample has to check again
    // later.
    std::size_t bankLimit;
    std::size_t systemLimit;
    std::size_t systemLeft;
};

// The samples of one bank being loaded: at load on the caller's thread, or on the loader's.
struct System::SampleJob {
    std::uint64_t bankId = 0;  // 0 while loading at load, before the bank is registered
    std::string path;
    std::vector<std::shared_ptr<EventData>> events;
    std::vector<std::string> files;  // every sample the events name, once, in event order
    std::set<std::string> pitched;   // those an event plays at another pitch: decoded whole
    std::set<std::string> done;      // in, or given up
    SampleBudget budget{};
    // Measures the job against its budget. At load it also becomes the bank's sampleBytes; in the
    // background installSample keeps that count itself.
    std::size_t bytes = 0;  // what the samples loaded so far take
    std::shared_ptr<SampleCache> cache;
    // The loader running the job: the job asks it, not the system, whether to stop, as the
    // system lets go of it while it shuts down.
    const SampleLoader* loader = nullptr;
    int rate = 48000;
    double streamFromSeconds = INFINITY;
    bool bankGone = false;
};

// What an unloaded bank held, kept until no mix that began before the unload is under way.
struct System::Retired {
    std::unique_ptr<LoadedBank> bank;
    // The mix that was under way at the unload; freeRetired lets the bank go once finishedMixes
    // has reached this number.
    std::uint64_t mix = 0;
};

namespace {

void logLine(const std::string& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a path or a message
    // is printed as it is.
    engine::printLog("audio: %s", text.c_str());
}

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string megabytes(std::size_t bytes)
{
    // Whole megabytes print without a decimal: 167772160 bytes give "160 MB" and 1572864 give "1.5
    // MB". One byte over 160 MB gives "160.0 MB".
    char text[32];
    std::snprintf(text, sizeof text, bytes % (1 << 20) ? "%.1f MB" : "%.0f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

std::string bankLimitMessage(const std::string& path, std::size_t limit)
{
    return path + ": its samples decode to more than the " + megabytes(limit) + " one bank may take";
}

std::string systemLimitMessage(const std::string& path, std::size_t limit)
{
    return path + ": with it the samples of the loaded banks would take more than " + megabytes(limit);
}

}  // namespace

std::unique_ptr<System> System::create()
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<System>(new System());
}

System::System() : mixer_(std::make_unique<Mixer>(*this)) {}

System::~System()
{
    // The output goes first, then the loader, while the mixer and banks_ still exist: a job under
    // way locks the mixer's mutex and searches banks_. reset() nulls loader_ before it destroys
    // the loader, which is why a job keeps its own pointer to it.
    if (output_)
        output_->close();
    // Its job under way may still look into the banks.
    loader_.reset();
}

bool System::setSoftwareFormat(int sampleRate, SpeakerMode mode, int rawSpeakers)
{
    // Takes 0 or 8000 to 192000 Hz, and nothing once initialised, as the mixer is configured with
    // the rate then. rawSpeakers is only checked for its sign and not kept.
    if (initialized_ || sampleRate < 0 || (sampleRate != 0 && (sampleRate < 8000 || sampleRate > 192000)) ||
        rawSpeakers < 0)
        return false;
    sampleRate_ = sampleRate == 0 ? 48000 : sampleRate;
    speakerMode_ = mode;
    return true;
}

// Lowering a limit drops no loaded bank. A load under way keeps the per-bank limit it started
// with, but the system limit is read afresh when a bank is registered and when a background sample
// is installed.
void System::setSampleMemoryLimits(std::size_t perBank, std::size_t allBanks)
{
    std::lock_guard lock(mixer_->mutex());
    bankSampleLimit_ = perBank;
    systemSampleLimit_ = allBanks;
}

void System::setSampleCache(std::shared_ptr<SampleCache> cache)
{
    // A job holds its own reference to the cache it started with, so changing the cache here does
    // not disturb loads under way.
    std::lock_guard lock(mixer_->mutex());
    sampleCache_ = std::move(cache);
}

void System::setSampleLoading(SampleLoading loading)
{
    sampleLoading_ = loading;
    // Keeps initialize from replacing the caller's choice with the default for the output mode.
    sampleLoadingChosen_ = true;
    mixer_->setWaitsForSamples(loading == SampleLoading::BackgroundAwaited);
}

void System::setStreamFromSeconds(double seconds)
{
    std::lock_guard lock(mixer_->mutex());
    streamFromSeconds_ = seconds;
}

void System::flushSampleLoading()
{
    // Without a loader no job was ever posted, so there is nothing to wait for.
    if (loader_)
        loader_->flush();
}

void System::pauseSampleLoading(bool paused)
{
    // Made here if need be, so that a pause asked for before the first background load already
    // holds for that load.
    if (!loader_)
        loader_ = std::make_unique<SampleLoader>();
    loader_->setPaused(paused);
}

bool System::initialize(int maxVoices, OutputMode mode)
{
    if (initialized_ || maxVoices < 1)
        return false;
    maxVoices_ = maxVoices;
    if (!sampleLoadingChosen_)
        sampleLoading_ = mode == OutputMode::Offline ? SampleLoading::AtLoad : SampleLoading::Background;
    mixer_->setWaitsForStreams(mode == OutputMode::Offline);
    if (speakerMode_ == SpeakerMode::Surround51)
        logLine("5.1 output was asked for; the mix is stereo");
    // Must come before openOutput, as an opened output may start mixing on its own thread straight
    // away. The sample rate is fixed from here on, since setSoftwareFormat refuses once
    // initialized_ is set.
    mixer_->configure(sampleRate_, maxVoices_);
    initialized_ = true;
    outputMode_ = mode;
    return openOutput(mode);
}

bool System::reopenOutput()
{
    if (!initialized_)
        return false;
    if (output_)
        output_->close();
    output_.reset();
    // Tries the mode that was asked for, not the one that was obtained: a system that fell back to
    // the null output gets another chance at the device. Offline there is nothing to open and the
    // result is true.
    return openOutput(outputMode_);
}

bool System::isOutputDevice(std::uint32_t deviceId) const
{
    // Id 0 means the output has no device, so asking for 0 matches nothing.
    return output_ && output_->deviceId() != 0 && output_->deviceId() == deviceId;
}

bool System::openOutput(OutputMode mode)
{
    if (mode == OutputMode::Offline)
        return true;
    if (mode == OutputMode::Device) {
        auto device = std::make_unique<SdlOutput>();
        // The device becomes output_ only once it has opened. One that fails is destroyed at the
        // end of this block, before the null output takes its place.
        if (device->open(*this, sampleRate_)) {
            output_ = std::move(device);
            return true;
        }
        logLine("no audio device; mixing to the null output");
    }
    output_ = std::make_unique<NullOutput>();
    return output_->open(*this, sampleRate_);
}

std::string System::getOutputName() const
{
    return output_ ? output_->name() : "offline";
}

void System::update()
{
    Mixer::Instances finished;  // freed on leaving, outside the lock
    {
        std::lock_guard lock(mixer_->mutex());
        mixer_->extractIf(
            [this](const InstanceState& instance) {
                // A stopped instance with notes still to deliver stays for a later update, so its
                // last callbacks are not lost with it.
                return instance.released && instance.state() == PlaybackState::Stopped &&
                       !mixer_->hasUndeliveredNotes(instance);
            },
            finished);
    }
    if (const std::size_t dropped = mixer_->takeDroppedNotes())
        logLine(std::to_string(dropped) + " timeline notes found no room and were dropped");
    // Passing true ends the time in which a reload can take samples back: kept banks join the
    // retired ones here, and go as soon as their mix is over.
    freeRetired(true);
}

void System::mixerSuspend()
{
    // Offline there is no output to pause, and the mixer's own flag is what makes advance return
    // false.
    mixer_->setSuspended(true);
    if (output_)
        output_->setPaused(true);
}

void System::mixerResume()
{
    mixer_->setSuspended(false);
    if (output_)
        output_->setPaused(false);
}

bool System::isMixerSuspended() const
{
    std::lock_guard lock(mixer_->mutex());
    return mixer_->isSuspended();
}

bool System::advance(std::int64_t frames, float* out)
{
    if (!initialized_ || frames < 0)
        return false;
    // The mixer counts frames in an int, so long runs are cut up: 2500000 frames become two chunks
    // of 1048576 and one of 402848. The output pointer moves on two floats a frame. Zero frames
    // succeed without calling the mixer.
    constexpr std::int64_t kChunk = 1 << 20;
    for (std::int64_t done = 0; done < frames;) {
        const auto n = static_cast<int>(std::min(frames - done, kChunk));
        if (!mixer_->mix(out ? out + done * 2 : nullptr, n))
            return false;
        done += n;
    }
    return true;
}

bool System::readDocument(const std::string& path, LoadedBank& bank, std::string& error) const
{
    BankArchive::Entries entries;
    // Only the two description entries are read here; sample data is left to loadSamples. An
    // archive with both entries counts as a strings bank.
    if (!BankArchive::readOnly(path, {BankDescription::kStringsEntry, BankDescription::kBankEntry}, entries, error))
        return false;
    if (const auto strings = entries.find(BankDescription::kStringsEntry); strings != entries.end()) {
        bank.strings = true;
        // A strings bank has no samples to wait for, so it counts as complete. That lets retire
        // keep it and takeKept give it back like any other bank.
        bank.samplesIn = true;
        return BankDescription::parseStrings(text(strings->second), bank.paths, error);
    }
    const auto document = entries.find(BankDescription::kBankEntry);
    if (document == entries.end()) {
        error = path + ": neither bank.json nor strings.json inside";
        return false;
    }
    if (!BankDescription::parseBank(text(document->second), bank.name, bank.events, error))
        return false;
    for (std::size_t i = 0; i < bank.events.size(); ++i)
        bank.indexById[bank.events[i]->id] = i;
    return true;
}

std::shared_ptr<System::SampleJob> System::makeSampleJob(const LoadedBank& bank, const SampleBudget& budget) const
{
    auto job = std::make_shared<SampleJob>();
    job->path = bank.path;
    // The events are shared with the bank, not copied: samples put into the job's events are the
    // bank's own, and the job can finish its work on them even after an unload.
    job->events = bank.events;
    job->budget = budget;
    job->rate = sampleRate_;
    auto add = [&job](const std::string& file, bool pitched) {
        // A file named by several events is listed once, where it first came up. One pitched use
        // is enough to mark it: if one event plays a file as it is and another changes its pitch,
        // it is decoded whole for both.
        if (std::find(job->files.begin(), job->files.end(), file) == job->files.end())
            job->files.push_back(file);
        if (pitched)
            job->pitched.insert(file);
    };
    for (const auto& event : bank.events) {
        const bool pitched = event->changesPitch();
        if (!event->sampleFile.empty())
            add(event->sampleFile, pitched);
        for (const std::string& file : event->variantFiles)
            add(file, pitched);
        for (const LayerData& layer : event->layers)
            add(layer.sampleFile, pitched);
    }
    return job;
}

// Reads the bank's archive and loads every sample the events name; false with the reason at
// the first that cannot be (an empty reason: the bank went away meanwhile).
bool System::loadSamples(SampleJob& job, std::string& error)
{
    BankArchive::Entries entries;
    // A bank that names no samples does not open its archive a second time.
    if (!job.files.empty() && !BankArchive::read(job.path, entries, error))
        return false;
    for (const std::string& file : job.files) {
        // Stopping counts as success so that the caller does not go on to give up the remaining
        // samples and log a failure during shutdown. Loading at load has no loader and runs to the
        // end.
        if (job.loader && job.loader->stopping())
            return true;
        const auto entry = entries.find(file);
        if (!loadSample(job, file, entry == entries.end() ? nullptr : &entry->second, error))
            return false;
        if (entry != entries.end())
            entries.erase(entry);  // its bytes are the sample's now, or no longer needed
    }
    return true;
}

// One sample from its archive bytes, within the room the limits leave; the reason, as the
// bank's refusal gives it, when it cannot be loaded.
bool System::loadSample(SampleJob& job, const std::string& file, std::vector<std::uint8_t>* bytes,
                        std::string& error)
{
    if (!bytes) {
        error = job.path + ": missing sample " + file;
        return false;
    }
    const SampleBudget& budget = job.budget;
    // The std::min keeps the unsigned subtraction from wrapping when more is taken than allowed.
    // With a bank limit of 160 MB, 50 MB loaded so far and 100 MB of system room at the start,
    // bankLeft is 110 MB and left is 50 MB, so the sample may take 50 MB.
    const std::size_t bankLeft = budget.bankLimit - std::min(budget.bankLimit, job.bytes);
    const std::size_t left = budget.systemLeft - std::min(budget.systemLeft, job.bytes);
    Sample::Options options;
    options.rate = job.rate;
    // A pitched file gets an infinite threshold, so it is never streamed, however long it is.
    options.streamFromSeconds = job.pitched.count(file) ? INFINITY : job.streamFromSeconds;
    options.maxBytes = std::min(bankLeft, left);
    bool overLimit = false;
    std::string reason;
    // Without a cache the encoded bytes are handed over to the sample. Either way loadSamples
    // drops the archive entry afterwards, so they must not be read again.
    const std::shared_ptr<const Sample> sample = job.cache ? job.cache->load(*bytes, options, reason, &overLimit)
                                                           : Sample::load(std::move(*bytes), options, reason, &overLimit);
    if (!sample) {
        // Names the tighter of the two limits, the bank's when they are equal; any other failure
        // carries the decoder's own reason.
        error = !overLimit         ? job.path + ": " + file + ": " + reason
                : bankLeft <= left ? bankLimitMessage(job.path, budget.bankLimit)
                                   : systemLimitMessage(job.path, budget.systemLimit);
        return false;
    }
    job.bytes += sample->byteSize();
    if (job.bankId == 0) {
        // At load nobody else sees the events yet.
        for (const auto& event : job.events)
            event->takeSample(file, sample);
        job.done.insert(file);
        return true;
    }
    switch (installSample(job, file, sample)) {
    case Installed::Yes: return true;
    // The error stays empty and bankGone is set, so the background job ends quietly instead of
    // giving up samples for a bank that no longer exists.
    case Installed::BankGone: job.bankGone = true; return false;
    case Installed::OverLimit: error = systemLimitMessage(job.path, budget.systemLimit); return false;
    }
    return false;
}

void System::loadSamplesInBackground(const std::shared_ptr<SampleJob>& job)
{
    if (!loader_)
        loader_ = std::make_unique<SampleLoader>();
    // Set before the post, as the job may start on the loader's thread at once and asks this
    // pointer whether to stop.
    job->loader = loader_.get();
    loader_->post([this, job] {
        // The first sample that fails ends the loading: giveUpSamples then silences every file not
        // yet done, not just the failing one. Samples already installed stay.
        std::string error;
        if (!loadSamples(*job, error) && !job->bankGone)
            giveUpSamples(*job, error);
    });
}

// On the loader's thread: the sample goes into the events that name it (null: given up, they
// play silent), and the events that have all theirs now are ready, with the instances that
// waited for them.
System::Installed System::installSample(SampleJob& job, const std::string& file,
                                        const std::shared_ptr<const Sample>& sample)
{
    std::lock_guard lock(mixer_->mutex());
    // Looked up by id each time, as the bank may have been unloaded since the last sample. A
    // reload gets a new id, so a job for the old bank cannot write into the new one.
    LoadedBank* bank = findBank(job.bankId);
    if (!bank)
        return Installed::BankGone;
    const std::size_t bytes = sample ? sample->byteSize() : 0;
    // Another bank may have come in since this one was loaded.
    if (loadedSampleBytes() + bytes > systemSampleLimit_)
        return Installed::OverLimit;
    bank->sampleBytes += bytes;
    job.done.insert(file);
    for (const auto& event : job.events) {
        event->takeSample(file, sample);
        // An event is ready when each of the job's files is either done or not named by it. With a
        // and b done and c to come, an event naming only b starts now and one naming a and c
        // waits. Events already ready are passed over, so none is resolved or started twice.
        if (event->ready || !std::all_of(job.files.begin(), job.files.end(), [&](const std::string& named) {
                return job.done.count(named) != 0 || !event->names(named);
            }))
            continue;
        // Resolved before it is marked ready and before waiting instances begin, all under one
        // lock, so no instance starts on an event that is half set up.
        event->resolve(sampleRate_);
        event->ready = true;
        mixer_->forEachOf(*event, [](InstanceState& instance) { instance.playBegins(); });
    }
    if (!sample)
        bank->failedSamples = true;
    // The counts can be compared because files holds no duplicates. A single sample given up keeps
    // this false, so such a bank is not kept on unload and a reload decodes it anew.
    bank->samplesIn = job.done.size() == job.files.size() && !bank->failedSamples;
    return Installed::Yes;
}

// The events whose samples could not be loaded play silent; said once.
void System::giveUpSamples(SampleJob& job, const std::string& message)
{
    logLine("cannot load sample data: " + message + "; the sounds left stay silent");
    // Installing null marks the file as done, so events that were waiting only for it become ready
    // and play silent. There is no point in going on once the bank is gone.
    for (const std::string& file : job.files)
        if (!job.done.count(file) && installSample(job, file, nullptr) == Installed::BankGone)
            return;
}

Bank System::loadBankFile(const std::string& path, std::string* error, LoadResult* result)
{
    SampleBudget budget{};
    std::shared_ptr<SampleCache> cache;
    double streamFromSeconds = 0;
    {
        std::lock_guard lock(mixer_->mutex());
        if (const LoadedBank* loaded = findBank(path))
            return alreadyLoaded(*loaded, error, result);
        // The room left stops at 0 when the banks already exceed a lowered limit. With 384 MB
        // allowed and 300 MB loaded, this load may take 84 MB.
        budget = {bankSampleLimit_, systemSampleLimit_,
                  systemSampleLimit_ - std::min(systemSampleLimit_, loadedSampleBytes())};
        cache = sampleCache_;
        streamFromSeconds = streamFromSeconds_;
    }
    // Frees what it can before decoding starts, but leaves kept_ alone, since takeKept looks there
    // next.
    freeRetired(false);
    // Taken before the file is read. Should the file change in between, the bank carries the older
    // stamp, and a later reload sees a difference and decodes again rather than reusing samples
    // that may not match.
    const FileStamp stamp = FileStamp::of(path);
    if (initialized_ && stamp.known)
        if (std::unique_ptr<LoadedBank> kept = takeKept(path, stamp))
            return registerBank(std::move(kept), error, result);

    std::string message;
    auto bank = std::make_unique<LoadedBank>();
    bank->path = path;
    bank->stamp = stamp;
    std::shared_ptr<SampleJob> job;
    if (!initialized_) {
        message = "the system is not initialised";
    } else if (readDocument(path, *bank, message) && !bank->strings) {
        job = makeSampleJob(*bank, budget);
        job->cache = cache;
        job->streamFromSeconds = streamFromSeconds;
        // Outside the lock: decoding takes a while.
        if (sampleLoading_ == SampleLoading::AtLoad && loadSamples(*job, message)) {
            for (const auto& event : bank->events) {
                event->resolve(sampleRate_);
                event->ready = true;
            }
            bank->sampleBytes = job->bytes;
            bank->samplesIn = true;
            job = nullptr;
        }
    }
    if (!message.empty()) {
        logLine("cannot load bank: " + message);
        if (error)
            *error = message;
        if (result)
            *result = LoadResult::Failed;
        return {};
    }
    const Bank handle = registerBank(std::move(bank), error, result);
    // Posted only after registration: the job finds its bank through the id, and a bankId of 0
    // would make loadSample write to the events without the lock.
    if (job && handle.isValid()) {
        job->bankId = handle.id();
        loadSamplesInBackground(job);
    }
    return handle;
}

Bank System::registerBank(std::unique_ptr<LoadedBank> bank, std::string* error, LoadResult* result)
{
    std::string message;
    {
        // The path is checked again, because the lock was released while reading and decoding.
        // Check and insertion share one lock, so two threads loading the same path cannot both add
        // it.
        std::lock_guard lock(mixer_->mutex());
        if (const LoadedBank* loaded = findBank(bank->path))  // loaded by another thread meanwhile
            return alreadyLoaded(*loaded, error, result);
        message = clashWithLoaded(*bank);
        if (message.empty()) {
            // Ids are not reused, so a handle to an unloaded bank finds nothing instead of some
            // later bank.
            bank->id = nextBankId_++;
            banks_.push_back(std::move(bank));
            if (result)
                *result = LoadResult::Loaded;
            return Bank(this, banks_.back()->id);
        }
    }
    logLine("cannot load bank: " + message);
    if (error)
        *error = message;
    if (result)
        *result = LoadResult::Failed;
    return {};
}

// An unloaded bank of the same file, unchanged since, gives its events back with their samples.
std::unique_ptr<System::LoadedBank> System::takeKept(const std::string& path, const FileStamp& stamp)
{
    std::lock_guard lock(mixer_->mutex());
    for (const Retired& kept : kept_) {
        const LoadedBank& old = *kept.bank;
        // Path, stamp and complete samples must all agree. The kept bank itself stays in kept_
        // with its old events, and the copy's id stays 0 until registerBank assigns one.
        if (old.path != path || !(old.stamp == stamp) || !old.samplesIn)
            continue;
        auto copy = std::make_unique<LoadedBank>();
        copy->path = path;
        copy->stamp = stamp;
        copy->name = old.name;
        copy->strings = old.strings;
        copy->indexById = old.indexById;
        copy->paths = old.paths;
        copy->sampleBytes = old.sampleBytes;
        copy->samplesIn = true;
        // Fresh events: instances and notes of the unloaded bank may still hold the old ones.
        for (const auto& event : old.events) {
            auto fresh = std::make_shared<EventData>(*event);
            // The copy would otherwise carry on from the unloaded bank's position; a reloaded
            // event starts from 0.
            fresh->nextVariant = 0;
            copy->events.push_back(std::move(fresh));
        }
        return copy;
    }
    return nullptr;
}

Bank System::alreadyLoaded(const LoadedBank& bank, std::string* error, LoadResult* result)
{
    // The text is filled in although the handle is valid, so callers must tell success by the
    // handle or the result and not by an empty error.
    if (error)
        *error = bank.path + " is already loaded";
    if (result)
        *result = LoadResult::AlreadyLoaded;
    return Bank(this, bank.id);
}

std::string System::clashWithLoaded(const LoadedBank& bank) const
{
    // Needs the mixer's lock. A bank loading in the background still has 0 sampleBytes here; its
    // samples are held to the limit one by one in installSample.
    if (loadedSampleBytes() + bank.sampleBytes > systemSampleLimit_)
        return systemLimitMessage(bank.path, systemSampleLimit_);  // another load came first
    for (const auto& loaded : banks_)
        for (const auto& [id, index] : bank.indexById)
            if (loaded->indexById.count(id))
                return bank.path + ": event " + id + " is already loaded from " + loaded->path;
    return {};
}

EventDescription System::getEvent(const std::string& path)
{
    return getEvent(path, Bank());
}

EventDescription System::getEvent(const std::string& path, const Bank& within)
{
    std::lock_guard lock(mixer_->mutex());
    // Goes in two steps: a strings bank turns the path into an event id, then the banks are
    // searched for that id. If no bank that qualifies holds it, the next strings bank is tried, as
    // it may map the same path to another id.
    for (const auto& strings : banks_) {
        const auto named = strings->paths.find(path);
        if (named == strings->paths.end())
            continue;
        for (const auto& bank : banks_) {
            if (within.id() != 0 && bank->id != within.id())
                continue;
            const auto index = bank->indexById.find(named->second);
            if (index != bank->indexById.end())
                return EventDescription(this, bank->id, index->second);
        }
    }
    return {};
}

int System::getBankCount() const
{
    std::lock_guard lock(mixer_->mutex());
    return static_cast<int>(banks_.size());
}

int System::getInstanceCount() const
{
    std::lock_guard lock(mixer_->mutex());
    return mixer_->count();
}

int System::getPlayingInstanceCount(bool loopingOnly) const
{
    std::lock_guard lock(mixer_->mutex());
    return mixer_->countIf([loopingOnly](const InstanceState& instance) {
        return instance.state() == PlaybackState::Playing && !instance.isPaused() &&
               (!loopingOnly || instance.event().loop);
    });
}

std::size_t System::getSampleBytes() const
{
    std::lock_guard lock(mixer_->mutex());
    return loadedSampleBytes();
}

// Callers must hold the mixer's lock, which is not recursive; getSampleBytes is the locking form.
// Only banks in banks_ count, not kept or retired ones, and a sample shared by two banks through
// the cache counts for each.
std::size_t System::loadedSampleBytes() const
{
    std::size_t bytes = 0;
    for (const auto& bank : banks_)
        bytes += bank->sampleBytes;
    return bytes;
}

// The pointer holds good only while the caller has the mixer's lock, as an unload on another
// thread may take the bank away afterwards.
System::LoadedBank* System::findBank(const std::string& path) const
{
    for (const auto& bank : banks_)
        if (bank->path == path)
            return bank.get();
    return nullptr;
}

System::LoadedBank* System::findBank(std::uint64_t id) const
{
    for (const auto& bank : banks_)
        if (bank->id == id)
            return bank.get();
    return nullptr;
}

// Takes no lock itself, so the caller must hold it. The shared pointer keeps the event alive after
// an unload; an unknown bank or an index past the end gives null.
std::shared_ptr<EventData> System::findEvent(std::uint64_t bankId, std::size_t index) const
{
    const LoadedBank* bank = findBank(bankId);
    return bank && index < bank->events.size() ? bank->events[index] : nullptr;
}

std::string System::bankPath(std::uint64_t id) const
{
    std::lock_guard lock(mixer_->mutex());
    const LoadedBank* bank = findBank(id);
    return bank ? bank->path : std::string();
}

int System::bankEntryCount(std::uint64_t id) const
{
    std::lock_guard lock(mixer_->mutex());
    const LoadedBank* bank = findBank(id);
    if (!bank)
        return 0;
    return static_cast<int>(bank->strings ? bank->paths.size() : bank->events.size());
}

std::vector<EventDescription> System::bankEvents(std::uint64_t id)
{
    std::vector<EventDescription> events;
    std::lock_guard lock(mixer_->mutex());
    if (const LoadedBank* bank = findBank(id))
        for (std::size_t i = 0; i < bank->events.size(); ++i)
            events.emplace_back(this, id, i);
    return events;
}

bool System::unloadBank(std::uint64_t id)
{
    std::unique_ptr<LoadedBank> bank;
    Mixer::Instances instances;  // freed on leaving, outside the lock
    {
        std::lock_guard lock(mixer_->mutex());
        const auto it = std::find_if(banks_.begin(), banks_.end(), [id](const auto& b) { return b->id == id; });
        if (it == banks_.end())
            return false;
        // Instances leave the mixer under the same lock as the bank leaves banks_, so nobody sees
        // an instance whose bank is already gone.
        mixer_->extractIf([id](const InstanceState& instance) { return instance.bankId() == id; }, instances);
        bank = std::move(*it);
        banks_.erase(it);
    }
    // Notes of a mix under way may still hold some of the bank's events: they are freed on
    // this thread once that mix is over, never waited for.
    retire(std::move(bank), mixer_->mixUnderWay());
    freeRetired(false);
    return true;
}

// A bank with all its samples is kept for a reload until the next update; one copy a path.
void System::retire(std::unique_ptr<LoadedBank> bank, std::uint64_t mix)
{
    std::lock_guard lock(mixer_->mutex());
    const auto same = std::find_if(kept_.begin(), kept_.end(), [&](const Retired& kept) {
        return kept.bank->path == bank->path;
    });
    // Happens when a bank is loaded and unloaded twice between updates: the newer copy takes the
    // place and the older one waits in retired_ for its own mix to end.
    if (same != kept_.end()) {
        retired_.push_back(std::move(*same));
        kept_.erase(same);
    }
    (bank->samplesIn ? kept_ : retired_).push_back({std::move(bank), mix});
}

void System::freeRetired(bool dropKept)
{
    // Declared before the lock, so it is destroyed after the lock is released, and the mix is not
    // held up while banks are freed.
    std::vector<Retired> freed;  // freed on leaving, outside the lock
    std::lock_guard lock(mixer_->mutex());
    if (dropKept) {
        std::move(kept_.begin(), kept_.end(), std::back_inserter(retired_));
        kept_.clear();
    }
    const std::uint64_t finished = mixer_->finishedMixes();
    // Banks whose mix is not over move to the front and stay. With 41 mixes finished, entries
    // tagged 40, 42 and 41 leave 42 in the list, and the other two are freed.
    const auto over = std::stable_partition(retired_.begin(), retired_.end(),
                                            [finished](const Retired& r) { return r.mix > finished; });
    std::move(over, retired_.end(), std::back_inserter(freed));
    retired_.erase(over, retired_.end());
}

}  // namespace audio
