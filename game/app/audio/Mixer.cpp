#include "game/app/audio/Mixer.h"

#include "game/app/audio/EventInstance.h"

#include <algorithm>

namespace audio {

Mixer::Mixer(System& system) : system_(system)
{
    notes_.reserve(64);
}

void Mixer::configure(int rate, int maxVoices)
{
    std::lock_guard lock(mutex_);
    rate_ = rate;
    maxVoices_ = maxVoices;
}

std::uint64_t Mixer::create(std::uint64_t bankId, std::shared_ptr<const EventData> event)
{
    const std::uint64_t id = nextId_++;
    instances_.emplace(id, std::make_unique<InstanceState>(id, bankId, std::move(event), rate_));
    return id;
}

InstanceState* Mixer::find(std::uint64_t id)
{
    const auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : it->second.get();
}

void Mixer::removeIf(const std::function<bool(const InstanceState&)>& predicate)
{
    std::erase_if(instances_, [&](const auto& entry) { return predicate(*entry.second); });
}

int Mixer::countIf(const std::function<bool(const InstanceState&)>& predicate) const
{
    return static_cast<int>(std::count_if(instances_.begin(), instances_.end(),
                                          [&](const auto& entry) { return predicate(*entry.second); }));
}

void Mixer::setSuspended(bool suspended)
{
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
}

bool Mixer::mix(float* out, int frames)
{
    std::lock_guard lock(mutex_);
    if (out)
        std::fill(out, out + frames * 2, 0.0f);
    if (suspended_)
        return false;
    if (!out && scratch_.size() < InstanceState::kMaxBlock * 2)
        scratch_.resize(InstanceState::kMaxBlock * 2);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, InstanceState::kMaxBlock);
        float* block = out ? out + done * 2 : scratch_.data();
        if (!out)
            std::fill(block, block + n * 2, 0.0f);
        mixBlock(block, n);
        orderNotes();
        deliverNotes();
        done += n;
    }
    if (out)
        for (int i = 0; i < frames * 2; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return true;
}

void Mixer::mixBlock(float* out, int frames)
{
    int voices = 0;
    for (auto& [id, instance] : instances_) {
        if (!instance->isActive() || instance->isPaused())
            continue;
        // Over the voice limit an instance goes silent but keeps its place on the timeline.
        const bool audible = voices < maxVoices_;
        voices += audible ? 1 : 0;
        instance->render(audible ? out : nullptr, frames, notes_);
    }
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

void Mixer::deliverNotes()
{
    // Swapped out first: a callback may start or stop instances, which renders nothing new here.
    std::vector<TimelineNote> notes;
    notes.swap(notes_);
    for (const TimelineNote& note : notes) {
        InstanceState* instance = find(note.instance);
        if (!instance || !instance->callback || !(instance->callbackMask & note.type))
            continue;
        const EventInstance handle(&system_, note.instance);
        if (note.type == CallbackTimelineMarker) {
            const TimelineMarkerInfo info{note.markerName, note.positionMs};
            instance->callback(note.type, handle, &info);
        } else {
            instance->callback(note.type, handle, &note.beat);
        }
    }
    notes.clear();
    if (notes_.empty())
        notes_.swap(notes);  // keeps the capacity for the next block
}

}  // namespace audio
