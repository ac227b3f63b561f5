#include "game/app/audio/InstanceState.h"

#include "game/app/audio/EventData.h"
#include "game/app/audio/Sample.h"

#include <algorithm>
#include <cmath>

namespace audio {

InstanceState::InstanceState(std::uint64_t id, std::uint64_t bankId,
                             std::shared_ptr<const EventData> event, int rate)
    : id_(id), bankId_(bankId), event_(std::move(event)), rate_(rate)
{
    for (const ParameterData& parameter : event_->parameters)
        values_.push_back(parameter.defaultValue);
    applyParameterEffects();
}

void InstanceState::start()
{
    state_ = PlaybackState::Playing;
    position_ = 0;
    fadeRemaining_ = 0;
    filter_.reset();
}

void InstanceState::stop(StopMode mode)
{
    if (state_ == PlaybackState::Stopped)
        return;
    if (mode == StopMode::Immediate || event_->fadeOutFrames <= 0) {
        state_ = PlaybackState::Stopped;
    } else if (state_ != PlaybackState::Stopping) {
        state_ = PlaybackState::Stopping;
        fadeRemaining_ = event_->fadeOutFrames;
    }
}

void InstanceState::setParameter(const std::string& name, float value)
{
    for (size_t i = 0; i < event_->parameters.size(); ++i) {
        const ParameterData& parameter = event_->parameters[i];
        if (parameter.name == name && std::isfinite(value)) {
            values_[i] = std::clamp(value, parameter.minimum, parameter.maximum);
            applyParameterEffects();
            return;
        }
    }
}

bool InstanceState::getParameter(const std::string& name, float& value) const
{
    for (size_t i = 0; i < event_->parameters.size(); ++i) {
        if (event_->parameters[i].name == name) {
            value = values_[i];
            return true;
        }
    }
    return false;
}

int InstanceState::positionMs() const
{
    return static_cast<int>(std::llround(static_cast<double>(position_) * 1000.0 / rate_));
}

void InstanceState::applyParameterEffects()
{
    volume_ = 1;
    float filterAmount = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        switch (event_->parameters[i].effect) {
        case ParameterEffect::Volume: volume_ *= values_[i]; break;
        case ParameterEffect::LowPass: filterAmount = values_[i]; break;
        case ParameterEffect::None: break;
        }
    }
    filter_.setAmount(filterAmount, rate_);
}

float InstanceState::gain() const
{
    return event_->volume * volume_;
}

void InstanceState::render(float* mix, int frames, std::vector<TimelineNote>& notes)
{
    const EventData& event = *event_;
    int offset = 0;
    while (offset < frames && isActive()) {
        const bool looping = event.loop && position_ < event.loopEndFrame;
        const std::int64_t end = looping ? event.loopEndFrame : event.lengthFrames;
        std::int64_t n = std::min<std::int64_t>(frames - offset, end - position_);
        if (state_ == PlaybackState::Stopping)
            n = std::min(n, fadeRemaining_);
        if (n > 0) {
            if (callback)
                noteRange(position_, position_ + n, notes);
            if (mix)
                renderSegment(mix, offset, static_cast<int>(n));
            if (state_ == PlaybackState::Stopping)
                fadeRemaining_ -= n;
            position_ += n;
            offset += static_cast<int>(n);
        }
        if (state_ == PlaybackState::Stopping && fadeRemaining_ <= 0) {
            state_ = PlaybackState::Stopped;
            break;
        }
        if (position_ >= end) {
            if (callback)
                noteMarkersAt(end, notes);
            if (!looping) {
                state_ = PlaybackState::Stopped;
                break;
            }
            position_ = event.loopStartFrame;
        }
    }
}

void InstanceState::renderSegment(float* mix, int offset, int frames)
{
    const Sample* sample = event_->sample.get();
    const std::int64_t sampleFrames = sample ? sample->frameCount() : 0;
    if (position_ >= sampleFrames && !filter_.isActive())
        return;
    float scratch[kMaxBlock * 2];
    const int audible = static_cast<int>(std::clamp<std::int64_t>(sampleFrames - position_, 0, frames));
    if (audible > 0)
        std::copy_n(sample->frames() + position_ * 2, audible * 2, scratch);
    std::fill(scratch + audible * 2, scratch + frames * 2, 0.0f);
    filter_.process(scratch, frames);

    const float base = gain();
    float* out = mix + offset * 2;
    if (state_ != PlaybackState::Stopping) {
        for (int i = 0; i < frames * 2; ++i)
            out[i] += scratch[i] * base;
        return;
    }
    const float total = static_cast<float>(event_->fadeOutFrames);
    for (int i = 0; i < frames; ++i) {
        const float g = base * static_cast<float>(fadeRemaining_ - i) / total;
        out[i * 2] += scratch[i * 2] * g;
        out[i * 2 + 1] += scratch[i * 2 + 1] * g;
    }
}

void InstanceState::noteRange(std::int64_t from, std::int64_t to, std::vector<TimelineNote>& notes) const
{
    // Markers before beats at the same frame, so a marker can set up what its beat does.
    if (callbackMask & CallbackTimelineMarker) {
        for (const MarkerData& marker : event_->markers)
            if (marker.frame >= from && marker.frame < to) {
                TimelineNote note = makeNote(CallbackTimelineMarker, marker.frame);
                note.markerName = marker.name.c_str();
                notes.push_back(std::move(note));
            }
    }
    if (callbackMask & CallbackTimelineBeat)
        noteBeats(from, to, notes);
}

void InstanceState::noteMarkersAt(std::int64_t frame, std::vector<TimelineNote>& notes) const
{
    if (!(callbackMask & CallbackTimelineMarker))
        return;
    for (const MarkerData& marker : event_->markers)
        if (marker.frame == frame) {
            TimelineNote note = makeNote(CallbackTimelineMarker, frame);
            note.markerName = marker.name.c_str();
            notes.push_back(std::move(note));
        }
}

void InstanceState::noteBeats(std::int64_t from, std::int64_t to, std::vector<TimelineNote>& notes) const
{
    const double beatFrames = event_->beatFrames;
    if (beatFrames <= 0)
        return;
    const int upper = event_->timeSignatureUpper;
    for (auto k = static_cast<std::int64_t>(std::floor(from / beatFrames));; ++k) {
        const std::int64_t frame = std::llround(k * beatFrames);
        if (frame >= to)
            break;
        if (frame < from)
            continue;
        TimelineNote note = makeNote(CallbackTimelineBeat, frame);
        note.beat.bar = static_cast<int>(k / upper) + 1;
        note.beat.beat = static_cast<int>(k % upper) + 1;
        note.beat.positionMs = note.positionMs;
        note.beat.tempo = static_cast<float>(event_->tempo);
        note.beat.timeSignatureUpper = upper;
        note.beat.timeSignatureLower = event_->timeSignatureLower;
        notes.push_back(std::move(note));
    }
}

TimelineNote InstanceState::makeNote(CallbackType type, std::int64_t frame) const
{
    TimelineNote note{};
    note.instance = id_;
    note.type = type;
    note.event = event_;
    note.positionMs = static_cast<int>(std::llround(static_cast<double>(frame) * 1000.0 / rate_));
    return note;
}

}  // namespace audio
