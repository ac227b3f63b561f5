#include "game/app/audio/System.h"

#include "game/app/audio/BankArchive.h"
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"
#include "game/app/audio/Mixer.h"
#include "game/app/audio/NullOutput.h"
#include "game/app/audio/Sample.h"
#include "game/app/audio/SampleCache.h"
#include "game/app/audio/SdlOutput.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace audio {

struct System::LoadedBank {
    std::uint64_t id = 0;
    std::string path;
    std::string name;
    bool strings = false;
    std::vector<std::shared_ptr<EventData>> events;
    std::map<std::string, std::size_t> indexById;
    std::map<std::string, std::string> paths;  // strings bank: "event:/..." -> event id
    std::size_t sampleBytes = 0;
};

// What a bank being read may still decode, taken under the lock before reading starts.
struct System::SampleBudget {
    std::size_t bankLimit;
    std::size_t systemLimit;
    std::size_t systemLeft;
};

namespace {

void logLine(const std::string& text)
{
    engine::printLog("audio: %s", text.c_str());
}

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string megabytes(std::size_t bytes)
{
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
    return std::unique_ptr<System>(new System());
}

System::System() : mixer_(std::make_unique<Mixer>(*this)) {}

System::~System()
{
    if (output_)
        output_->close();
}

bool System::setSoftwareFormat(int sampleRate, SpeakerMode mode, int rawSpeakers)
{
    if (initialized_ || sampleRate < 0 || (sampleRate != 0 && (sampleRate < 8000 || sampleRate > 192000)) ||
        rawSpeakers < 0)
        return false;
    sampleRate_ = sampleRate == 0 ? 48000 : sampleRate;
    speakerMode_ = mode;
    return true;
}

void System::setSampleMemoryLimits(std::size_t perBank, std::size_t allBanks)
{
    std::lock_guard lock(mixer_->mutex());
    bankSampleLimit_ = perBank;
    systemSampleLimit_ = allBanks;
}

void System::setSampleCache(std::shared_ptr<SampleCache> cache)
{
    std::lock_guard lock(mixer_->mutex());
    sampleCache_ = std::move(cache);
}

bool System::initialize(int maxVoices, OutputMode mode)
{
    if (initialized_ || maxVoices < 1)
        return false;
    maxVoices_ = maxVoices;
    if (speakerMode_ == SpeakerMode::Surround51)
        logLine("5.1 output was asked for; the mix is stereo");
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
    return openOutput(outputMode_);
}

bool System::isOutputDevice(std::uint32_t deviceId) const
{
    return output_ && output_->deviceId() != 0 && output_->deviceId() == deviceId;
}

bool System::openOutput(OutputMode mode)
{
    if (mode == OutputMode::Offline)
        return true;
    if (mode == OutputMode::Device) {
        auto device = std::make_unique<SdlOutput>();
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
                return instance.released && instance.state() == PlaybackState::Stopped &&
                       !mixer_->hasUndeliveredNotes(instance);
            },
            finished);
    }
    if (const std::size_t dropped = mixer_->takeDroppedNotes())
        logLine(std::to_string(dropped) + " timeline notes found no room and were dropped");
}

void System::mixerSuspend()
{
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
    constexpr std::int64_t kChunk = 1 << 20;
    for (std::int64_t done = 0; done < frames;) {
        const auto n = static_cast<int>(std::min(frames - done, kChunk));
        if (!mixer_->mix(out ? out + done * 2 : nullptr, n))
            return false;
        done += n;
    }
    return true;
}

bool System::readBank(const std::string& path, LoadedBank& bank, const SampleBudget& budget, SampleCache* cache,
                      std::string& error) const
{
    BankArchive::Entries entries;
    if (!BankArchive::read(path, entries, error))
        return false;
    if (const auto strings = entries.find(BankDescription::kStringsEntry); strings != entries.end()) {
        bank.strings = true;
        return BankDescription::parseStrings(text(strings->second), bank.paths, error);
    }
    const auto document = entries.find(BankDescription::kBankEntry);
    if (document == entries.end()) {
        error = path + ": neither bank.json nor strings.json inside";
        return false;
    }
    if (!BankDescription::parseBank(text(document->second), bank.name, bank.events, error))
        return false;
    std::map<std::string, std::shared_ptr<const Sample>> decoded;  // events may share a sample
    auto decode = [&](const std::string& file) -> std::shared_ptr<const Sample> {
        auto& sample = decoded[file];
        if (sample)
            return sample;
        const auto entry = entries.find(file);
        if (entry == entries.end()) {
            error = path + ": missing sample " + file;
            return nullptr;
        }
        const std::size_t bankLeft = budget.bankLimit - std::min(budget.bankLimit, bank.sampleBytes);
        const std::size_t left = budget.systemLeft - std::min(budget.systemLeft, bank.sampleBytes);
        bool overLimit = false;
        const std::size_t room = std::min(bankLeft, left);
        sample = cache ? cache->decode(entry->second, sampleRate_, error, room, &overLimit)
                       : Sample::decode(entry->second, sampleRate_, error, room, &overLimit);
        if (!sample) {
            error = !overLimit         ? path + ": " + file + ": " + error
                    : bankLeft <= left ? bankLimitMessage(path, budget.bankLimit)
                                       : systemLimitMessage(path, budget.systemLimit);
            return nullptr;
        }
        bank.sampleBytes += sample->byteSize();
        return sample;
    };
    for (std::size_t i = 0; i < bank.events.size(); ++i) {
        EventData& event = *bank.events[i];
        if (!event.sampleFile.empty() && !(event.sample = decode(event.sampleFile)))
            return false;
        for (const std::string& file : event.variantFiles) {
            event.variants.push_back(decode(file));
            if (!event.variants.back())
                return false;
        }
        for (LayerData& layer : event.layers)
            if (!(layer.sample = decode(layer.sampleFile)))
                return false;
        event.resolve(sampleRate_);
        bank.indexById[event.id] = i;
    }
    return true;
}

Bank System::loadBankFile(const std::string& path, std::string* error, LoadResult* result)
{
    SampleBudget budget{};
    std::shared_ptr<SampleCache> cache;
    {
        std::lock_guard lock(mixer_->mutex());
        if (const LoadedBank* loaded = findBank(path))
            return alreadyLoaded(*loaded, error, result);
        budget = {bankSampleLimit_, systemSampleLimit_,
                  systemSampleLimit_ - std::min(systemSampleLimit_, loadedSampleBytes())};
        cache = sampleCache_;
    }
    std::string message;
    auto bank = std::make_unique<LoadedBank>();
    bank->path = path;
    if (!initialized_)
        message = "the system is not initialised";
    else
        readBank(path, *bank, budget, cache.get(), message);  // outside the lock: decoding takes a while
    {
        std::lock_guard lock(mixer_->mutex());
        if (const LoadedBank* loaded = findBank(path))  // loaded by another thread meanwhile
            return alreadyLoaded(*loaded, error, result);
        if (message.empty())
            message = clashWithLoaded(*bank);
        if (message.empty()) {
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

Bank System::alreadyLoaded(const LoadedBank& bank, std::string* error, LoadResult* result)
{
    if (error)
        *error = bank.path + " is already loaded";
    if (result)
        *result = LoadResult::AlreadyLoaded;
    return Bank(this, bank.id);
}

std::string System::clashWithLoaded(const LoadedBank& bank) const
{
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

std::size_t System::loadedSampleBytes() const
{
    std::size_t bytes = 0;
    for (const auto& bank : banks_)
        bytes += bank->sampleBytes;
    return bytes;
}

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
    Mixer::Instances instances;
    {
        std::lock_guard lock(mixer_->mutex());
        const auto it = std::find_if(banks_.begin(), banks_.end(), [id](const auto& b) { return b->id == id; });
        if (it == banks_.end())
            return false;
        mixer_->extractIf([id](const InstanceState& instance) { return instance.bankId() == id; }, instances);
        bank = std::move(*it);
        banks_.erase(it);
    }
    // Notes of a mix under way still hold some of the bank's events: once it is over, the
    // samples are freed here and not on the mixing thread.
    mixer_->waitForMix();
    return true;
}

}  // namespace audio
