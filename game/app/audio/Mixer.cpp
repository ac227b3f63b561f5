#include "game/app/audio/Mixer.h"

#include "game/app/audio/EventInstance.h"
#include "game/app/audio/System.h"

#include <algorithm>

namespace audio {

namespace {
// Enough for every note of a few dozen instances with ordinary timelines.
constexpr std::size_t kInitialNoteRoom = 256;
}  // namespace

Mixer::Mixer(System& system) : system_(system)
{
    notes_.reserve(kInitialNoteRoom);
    noteRoom_ = notes_.capacity();
    scratch_.resize(InstanceState::kMaxBlock * 2);
}

void Mixer::configure(int rate, int maxVoices)
{
    std::lock_guard lock(mutex_);
    rate_ = rate;
    maxVoices_ = maxVoices;
    feeder_.setRate(rate);
}

std::uint64_t Mixer::create(std::uint64_t bankId, std::shared_ptr<const EventData> event)
{
    const std::uint64_t id = nextId_++;
    instances_.emplace(id, std::make_unique<InstanceState>(id, bankId, std::move(event), rate_, feeder_));
    return id;
}

InstanceState* Mixer::find(std::uint64_t id)
{
    const auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : it->second.get();
}

bool Mixer::hasUndeliveredNotes(const InstanceState& instance) const
{
    return instance.noteBlock > deliveredBlock_.load(std::memory_order_acquire);
}

void Mixer::setSuspended(bool suspended)
{
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
}

void Mixer::waitForMix()
{
    std::lock_guard wait(mixMutex_);
}

std::uint64_t Mixer::mixUnderWay() const
{
    // A mix counts itself as begun before it takes mutex() for its first block, so one that
    // begins after this read cannot reach what was taken out under the lock.
    return startedMixes_.load(std::memory_order_acquire);
}

std::size_t Mixer::notesNeeded() const
{
    std::size_t needed = 0;
    for (const auto& [id, instance] : instances_)
        if (instance->callback)
            needed += instance->notesPerBlock();
    return needed;
}

void Mixer::reserveNotes()
{
    {
        std::lock_guard lock(mutex_);
        if (notesNeeded() <= noteRoom_)
            return;
    }
    std::lock_guard mixLock(mixMutex_);
    if (mixing_)
        return;  // asked from a callback, while the notes are being read
    std::lock_guard lock(mutex_);
    notes_.reserve(notesNeeded());
    noteRoom_ = notes_.capacity();
}

bool Mixer::mix(float* out, int frames)
{
    std::lock_guard mixLock(mixMutex_);
    if (out)
        std::fill(out, out + frames * 2, 0.0f);
    if (mixing_)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (suspended_)
            return false;
    }
    mixing_ = true;
    mixingThread_ = std::this_thread::get_id();
    startedMixes_.fetch_add(1, std::memory_order_acq_rel);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, InstanceState::kMaxBlock);
        // The samples first: an instance they start has its streams to feed.
        if (waitsForSamples_)
            waitForStartedSamples();
        if (waitsForStreams_)
            feeder_.waitUntilFed(n);
        float* block = out ? out + done * 2 : scratch_.data();
        if (!out)
            std::fill(block, block + n * 2, 0.0f);
        {
            std::lock_guard lock(mutex_);
            mixBlock(block, n);
        }
        if (!notes_.empty()) {
            orderNotes();
            deliverNotes();
        }
        deliveredBlock_.store(block_, std::memory_order_release);
        done += n;
    }
    mixingThread_ = std::thread::id();
    mixing_ = false;
    finishedMixes_.store(startedMixes_.load(std::memory_order_relaxed), std::memory_order_release);
    if (out)
        for (int i = 0; i < frames * 2; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return true;
}

void Mixer::waitForStartedSamples()
{
    {
        std::lock_guard lock(mutex_);
        if (std::none_of(instances_.begin(), instances_.end(), [](const auto& entry) {
                const InstanceState& instance = *entry.second;
                return instance.isActive() && instance.isWaitingForSamples() && instance.callback != nullptr;
            }))
            return;
    }
    // Once the loader has run every job posted, each sample is in or given up (silent), and
    // every instance that waited for one has started.
    system_.flushSampleLoading();
}

void Mixer::mixBlock(float* out, int frames)
{
    ++block_;
    int voices = 0;
    std::size_t dropped = 0;
    for (auto& [id, instance] : instances_) {
        if (!instance->isActive() || instance->isPaused())
            continue;
        // Over the voice limit an instance goes silent but keeps its place on the timeline.
        const bool audible = voices < maxVoices_;
        voices += audible ? 1 : 0;
        const std::size_t before = notes_.size();
        instance->render(audible ? out : nullptr, frames, notes_, dropped);
        if (notes_.size() != before)
            instance->noteBlock = block_;
    }
    if (dropped > 0)
        dropped_ += dropped;
}

void Mixer::orderNotes()
{
    // Each instance's notes are in time order already; across instances the block's frame decides.
    for (std::size_t i = 0; i < notes_.size(); ++i)
        notes_[i].order = static_cast<std::uint32_t>(i);
    std::sort(notes_.begin(), notes_.end(), [](const TimelineNote& a, const TimelineNote& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
}

EventCallback Mixer::callbackFor(const TimelineNote& note)
{
    // Read afresh for every note: an earlier callback may have changed or cleared it.
    std::lock_guard lock(mutex_);
    const InstanceState* instance = find(note.instance);
    return instance && (instance->callbackMask & note.type) ? instance->callback : nullptr;
}

void Mixer::deliverNotes()
{
    for (const TimelineNote& note : notes_) {
        const EventCallback callback = callbackFor(note);
        if (!callback)
            continue;
        const EventInstance handle(&system_, note.instance);
        if (note.type == CallbackTimelineMarker) {
            const TimelineMarkerInfo info{note.markerName, note.positionMs};
            callback(note.type, handle, &info);
        } else {
            callback(note.type, handle, &note.beat);
        }
    }
    // Frees nothing: a bank's events outlive the mix, as unloading waits for it.
    notes_.clear();
}

}  // namespace audio
