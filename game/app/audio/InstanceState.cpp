/*
 * Carries one event instance from start to stop, turning its timeline into mixed stereo and
 * callback notes. A start picks a sound, opens streams for the sounds that need them and hands
 * those to the feeder. render then walks the timeline in segments cut at the loop end, the event's
 * end or the fade's end. For each segment it collects the notes, reads the sound, adds layers,
 * filters, applies the gain, and only then moves the position. Parameters act through values_,
 * from which volume, pitch, filter and layer targets are derived.
 */
#include "game/app/audio/InstanceState.h"

#include "game/app/audio/EventData.h"
#include "game/app/audio/Sample.h"
#include "game/app/audio/SampleStream.h"
#include "game/app/audio/StreamFeeder.h"

#include <algorithm>
#include <cmath>

namespace audio {

InstanceState::InstanceState(std::uint64_t id, std::uint64_t bankId, std::shared_ptr<const EventData> event,
                             int rate, StreamFeeder& feeder)
    : feeder_(feeder), id_(id), bankId_(bankId), event_(std::move(event)), rate_(rate)
{
    for (const ParameterData& parameter : event_->parameters)
        values_.push_back(parameter.defaultValue);
    // Names are resolved once here, so the mix can index values_, which has the order of the
    // event's parameters.
    for (const LayerData& layer : event_->layers) {
        const auto found = std::find_if(event_->parameters.begin(), event_->parameters.end(),
                                        [&](const ParameterData& p) { return p.name == layer.parameter; });
        layerParameters_.push_back(static_cast<int>(found - event_->parameters.begin()));
    }
    layerGains_.assign(event_->layers.size(), 0.0f);
    sample_ = event_->sample.get();
    // Needs values_ filled: it gives the instance the volume, pitch and filter of its default
    // parameters.
    applyParameterEffects();
}

InstanceState::~InstanceState()
{
    // The feeder was handed these streams too, so each is told it is abandoned before this side
    // lets go of it.
    if (stream_)
        stream_->abandon();
    for (const auto& stream : layerStreams_)
        if (stream)
            stream->abandon();
}

void InstanceState::start()
{
    // Works as a restart from any state: a running fade is dropped and the filter's history
    // cleared, so nothing of the last playing carries over. Parameter values and the pause flag
    // stay as they were.
    state_ = PlaybackState::Playing;
    position_ = 0;
    readPosition_ = 0;
    fadeRemaining_ = 0;
    filter_.reset();
    waiting_ = !event_->ready;
    if (!waiting_)
        beginPlayback();
}

void InstanceState::playBegins()
{
    // A stop during the wait clears waiting_, so samples that arrive later do not bring the
    // instance back.
    if (!waiting_)
        return;
    waiting_ = false;
    beginPlayback();
}

// Runs on a calling thread (a start, or the samples coming in), never the mixing one: the
// streams' rings are made here.
void InstanceState::beginPlayback()
{
    // Takes turns through the event's own sound and its variants. With two variants, counts 0, 1,
    // 2, 3 give the own sound, variants[0], variants[1] and the own sound again. The counter
    // belongs to the event, so its instances share one rotation.
    const std::size_t choices = event_->variants.size() + 1;
    const std::size_t choice = event_->nextVariant++ % choices;
    const std::shared_ptr<const Sample>& sample = choice == 0 ? event_->sample : event_->variants[choice - 1];
    sample_ = sample.get();
    // A layer that is on when the event starts is there from the first frame.
    for (std::size_t i = 0; i < layerGains_.size(); ++i)
        layerGains_[i] = layerTarget(i);

    const SampleStream::Timeline timeline{event_->lengthFrames, event_->loop, event_->loopStartFrame,
                                          event_->loopEndFrame};
    // Gives null for a missing or decoded sound, which readSample and addLayers take as the sign
    // to read the sample itself.
    auto streamOf = [&](const std::shared_ptr<const Sample>& sound, bool repeating) -> std::shared_ptr<SampleStream> {
        if (!sound || !sound->isStreamed())
            return nullptr;
        auto stream = std::make_shared<SampleStream>(sound, timeline, repeating);
        feeder_.add(stream);
        return stream;
    };
    // On a restart the streams of the previous start are still here and must be given up before
    // they are replaced.
    if (stream_)
        stream_->abandon();
    stream_ = streamOf(sample, false);
    for (const auto& stream : layerStreams_)
        if (stream)
            stream->abandon();
    layerStreams_.clear();
    for (std::size_t i = 0; i < event_->layers.size(); ++i) {
        // Null entries are kept too, so that a layer and its stream share one index.
        layerStreams_.push_back(streamOf(event_->layers[i].sample, true));
        if (layerStreams_.back())
            layerStreams_.back()->setIdle(layerGains_[i] == 0);
    }
}

// Under the mixer's lock, as the mix that sets a layer's stream idle: a layer that a parameter
// turns on has its stream fed before the mix next looks at it.
void InstanceState::wakeAudibleLayers()
{
    bool woken = false;
    for (std::size_t l = 0; l < layerStreams_.size(); ++l) {
        SampleStream* stream = layerStreams_[l].get();
        if (stream && stream->isIdle() && layerTarget(l) > 0) {
            stream->setIdle(false);
            woken = true;
        }
    }
    // One wake after the loop serves however many layers were turned on.
    if (woken)
        feeder_.wake();
}

float InstanceState::layerTarget(std::size_t layer) const
{
    // A switch, not a blend: with `from` at 40, a value of 39.9 gives 0 and 40 gives 1. The ramp
    // between the two is made in addLayers.
    return values_[static_cast<std::size_t>(layerParameters_[layer])] >= event_->layers[layer].from ? 1.0f : 0.0f;
}

bool InstanceState::streamsPrimed() const
{
    // A single stream that is not primed holds back the whole instance, so its sound and layers
    // set off together. Null entries count as ready.
    if (stream_ && !stream_->isPrimed())
        return false;
    return std::all_of(layerStreams_.begin(), layerStreams_.end(),
                       [](const auto& stream) { return !stream || stream->isPrimed(); });
}

void InstanceState::skipStreams(int frames)
{
    // Keeps the streams level with the timeline while the instance is unheard, so they are at the
    // right place when it gets a voice again.
    if (stream_)
        stream_->skip(frames);
    for (const auto& stream : layerStreams_)
        if (stream)
            stream->skip(frames);
}

void InstanceState::stop(StopMode mode)
{
    if (state_ == PlaybackState::Stopped)
        return;
    // Nothing has been heard of an instance still waiting for its samples.
    if (mode == StopMode::Immediate || event_->fadeOutFrames <= 0 || paused_ || waiting_) {
        // An immediate stop also cuts short a fade already running.
        state_ = PlaybackState::Stopped;
        waiting_ = false;
    } else if (state_ != PlaybackState::Stopping) {
        // Reached only when no fade is running, so a second fading stop does not start the fade
        // over.
        state_ = PlaybackState::Stopping;
        fadeRemaining_ = event_->fadeOutFrames;
    }
}

void InstanceState::setPaused(bool paused)
{
    paused_ = paused;
    // The mixer skips paused instances, so a fade left running would never finish.
    if (paused_ && state_ == PlaybackState::Stopping)
        state_ = PlaybackState::Stopped;
}

void InstanceState::setParameter(const std::string& name, float value)
{
    for (size_t i = 0; i < event_->parameters.size(); ++i) {
        const ParameterData& parameter = event_->parameters[i];
        // NaN and infinities are ignored here, since clamping would not turn a NaN into a usable
        // gain or pitch. With a range of 0 to 100, a value of 150 is stored as 100.
        if (parameter.name == name && std::isfinite(value)) {
            values_[i] = std::clamp(value, parameter.minimum, parameter.maximum);
            // Both calls read values_, so they come after the new value is stored.
            applyParameterEffects();
            wakeAudibleLayers();
            return;
        }
    }
}

bool InstanceState::getParameter(const std::string& name, float& value) const
{
    // Gives back the value as clamped by setParameter; for an unknown name `value` is left
    // untouched.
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
    // Rebuilt from 1 each time, so the result depends on the current values and not on the order
    // in which they were set.
    volume_ = 1;
    pitch_ = 1;
    float filterAmount = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        const ParameterData& parameter = event_->parameters[i];
        switch (parameter.effect) {
        case ParameterEffect::Volume: volume_ *= parameter.amountFor(values_[i]); break;
        // The amount is in semitones: 12 doubles the rate, -12 halves it. Several pitch parameters
        // multiply, as volumes do.
        case ParameterEffect::Pitch: pitch_ *= std::pow(2.0, parameter.amountFor(values_[i]) / 12.0); break;
        // Takes the parameter's value directly as the 0-100 amount; if several parameters drive
        // the filter, the last one wins.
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

// Appends within the room the mixer made, as the mixing thread must not allocate.
struct InstanceState::NoteSink {
    std::vector<TimelineNote>& notes;
    std::size_t& dropped;

    void add(TimelineNote&& note)
    {
        if (notes.size() < notes.capacity())
            notes.push_back(std::move(note));
        else
            ++dropped;
    }
};

std::size_t InstanceState::notesPerBlock() const
{
    const EventData& event = *event_;
    const std::int64_t loopFrames = event.loop ? event.loopEndFrame - event.loopStartFrame : 0;
    // The 2 covers the partial passes at both ends of a block. A loop of 100 frames gives 256 /
    // 100 + 2 = 4 passes; with 3 markers and beats 24000 frames apart (0 + 2 = 2), the room is 4 *
    // (2 * 3 + 2) = 32 notes.
    const std::size_t passes = loopFrames > 0 ? static_cast<std::size_t>(kMaxBlock / loopFrames) + 2 : 1;
    const std::size_t beats = event.beatFrames > 0 ? static_cast<std::size_t>(kMaxBlock / event.beatFrames) + 2 : 0;
    const std::size_t markers = std::min(event.markers.size(), kMaxNotesPerBlock);
    return std::min(passes * (2 * markers + beats), kMaxNotesPerBlock);
}

void InstanceState::render(float* mix, int frames, std::vector<TimelineNote>& notes, std::size_t& dropped)
{
    // Until its sounds are in, the instance holds at the start of its timeline.
    if (waiting_ || !streamsPrimed())
        return;
    NoteSink sink{notes, dropped};
    const EventData& event = *event_;
    int offset = 0;
    while (offset < frames && isActive()) {
        const bool looping = event.loop && position_ < event.loopEndFrame;
        const std::int64_t end = looping ? event.loopEndFrame : event.lengthFrames;
        // With a loop from 100 to 500 and the position at 450, a block of 256 frames becomes 50
        // frames, a jump to 100, then 206 more. An event of length 0 gives n = 0 and is stopped by
        // the end check below.
        std::int64_t n = std::min<std::int64_t>(frames - offset, end - position_);
        if (state_ == PlaybackState::Stopping)
            n = std::min(n, fadeRemaining_);
        if (n > 0) {
            // Notes and sound are both worked out from the position and fade as they stand at the
            // segment's start, so these move on only afterwards.
            if (callback)
                noteRange(position_, position_ + n, offset, sink);
            if (mix)
                renderSegment(mix, offset, static_cast<int>(n));
            else
                skipStreams(static_cast<int>(n));
            if (state_ == PlaybackState::Stopping)
                fadeRemaining_ -= n;
            position_ += n;
            offset += static_cast<int>(n);
        }
        // Checked before the end of the timeline, so a fade that runs out exactly there brings no
        // end markers and does not loop.
        if (state_ == PlaybackState::Stopping && fadeRemaining_ <= 0) {
            state_ = PlaybackState::Stopped;
            break;
        }
        if (position_ >= end) {
            // noteRange leaves out the last frame of its range, so markers sitting exactly on the
            // end are picked up here.
            if (callback)
                noteMarkersAt(end, offset, sink);
            if (!looping) {
                state_ = PlaybackState::Stopped;
                break;
            }
            position_ = event.loopStartFrame;
        }
    }
}

// The sound at the timeline's place, or, when its pitch is moved, read faster or slower from
// where it was; how many frames of it were heard.
int InstanceState::readSample(float* scratch, int frames)
{
    // A stream is not told the pitch, so a streamed sound keeps its normal rate, and all its
    // frames count as heard.
    if (stream_) {
        stream_->read(scratch, frames);
        readPosition_ = static_cast<double>(position_ + frames);
        return frames;
    }
    const Sample* sample = sample_;
    const std::int64_t sampleFrames = sample ? sample->frameCount() : 0;
    if (pitch_ == 1 || event_->loop) {
        // For a sound of 1000 frames at position 900, a request for 256 copies 100 and fills the
        // other 156 with silence. Past the end, or with no sample, this is 0.
        const int audible = static_cast<int>(std::clamp<std::int64_t>(sampleFrames - position_, 0, frames));
        if (audible > 0)
            sample->copyStereo(position_, audible, scratch);
        std::fill(scratch + audible * 2, scratch + frames * 2, 0.0f);
        // Kept level with the timeline so that a later pitch change goes on from here without a
        // jump.
        readPosition_ = static_cast<double>(position_ + frames);
        return audible;
    }
    int audible = 0;
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::int64_t>(readPosition_);
        // Blends two neighbouring frames, so the next one must exist too: at 10.25 the result is
        // three quarters of frame 10 and one quarter of frame 11.
        if (at + 1 < sampleFrames) {
            const float t = static_cast<float>(readPosition_ - static_cast<double>(at));
            for (int side = 0; side < 2; ++side) {
                const float a = sample->at(at, side);
                scratch[i * 2 + side] = a + (sample->at(at + 1, side) - a) * t;
            }
            ++audible;
        } else {
            scratch[i * 2] = scratch[i * 2 + 1] = 0.0f;
        }
        readPosition_ += pitch_;
    }
    return audible;
}

// Layers fade in and out over a few milliseconds so a parameter change never clicks. A
// streamed layer moves along even while silent, as its stream follows the timeline.
void InstanceState::addLayers(float* scratch, int frames)
{
    // Full travel takes 0.02 seconds: at 48000 frames a second, 960 steps of 1/960.
    const float step = 1.0f / (0.02f * static_cast<float>(rate_));
    float layer[kMaxBlock * 2];
    for (std::size_t l = 0; l < event_->layers.size(); ++l) {
        const LayerData& data = event_->layers[l];
        SampleStream* stream = l < layerStreams_.size() ? layerStreams_[l].get() : nullptr;
        const float target = layerTarget(l);
        float& gain = layerGains_[l];
        const std::int64_t length = data.sample ? data.sample->frameCount() : 0;
        const bool silent = (gain == 0 && target == 0) || length == 0;
        // A layer just turned on whose stream the feeder has not caught up with yet comes in
        // once it has, rather than as silence fading in.
        if (silent || (stream && gain == 0 && !stream->hasAhead(frames))) {
            if (stream) {
                stream->skip(frames);
                // A layer that is only waiting for its stream must not be made idle, or the feeder
                // would have no cause to catch up.
                if (silent)
                    stream->setIdle(true);
            }
            continue;
        }
        if (stream) {
            stream->read(layer, frames);
        } else {
            // A decoded layer repeats at its own length, whatever the event's loop. With 1000
            // frames and the position at 2900, it copies 100 frames from 900 and then wraps to 0.
            std::int64_t at = position_ % length;
            for (int done = 0; done < frames;) {
                const int n = static_cast<int>(std::min<std::int64_t>(frames - done, length - at));
                data.sample->copyStereo(at, n, layer + done * 2);
                done += n;
                at = 0;
            }
        }
        for (int i = 0; i < frames; ++i) {
            // min and max land the gain exactly on its target, which the comparisons with 0 above
            // rely on.
            gain = gain < target ? std::min(target, gain + step) : std::max(target, gain - step);
            scratch[i * 2] += layer[i * 2] * gain;
            scratch[i * 2 + 1] += layer[i * 2 + 1] * gain;
        }
    }
}

void InstanceState::renderSegment(float* mix, int offset, int frames)
{
    float scratch[kMaxBlock * 2];
    const int audible = readSample(scratch, frames);
    // An active filter still has to run on silence, as the tail of earlier sound is in its state.
    if (audible == 0 && event_->layers.empty() && !filter_.isActive())
        return;
    addLayers(scratch, frames);
    filter_.process(scratch, frames);

    const float base = gain();
    float* out = mix + offset * 2;
    if (state_ != PlaybackState::Stopping) {
        for (int i = 0; i < frames * 2; ++i)
            out[i] += scratch[i] * base;
        return;
    }
    // Not 0, as stop only begins a fade when fadeOutFrames is positive. With 300 of 1000 frames
    // left, this segment starts at 0.3 of the gain, then 0.299.
    const float total = static_cast<float>(event_->fadeOutFrames);
    for (int i = 0; i < frames; ++i) {
        const float g = base * static_cast<float>(fadeRemaining_ - i) / total;
        out[i * 2] += scratch[i * 2] * g;
        out[i * 2 + 1] += scratch[i * 2 + 1] * g;
    }
}

void InstanceState::noteRange(std::int64_t from, std::int64_t to, int offset,
                              NoteSink& notes) const
{
    // One pass in time order, as the game acts on the notes in the order they come. At one frame
    // the marker comes first, so a marker can set up what its beat does.
    const std::vector<MarkerData>& markers = event_->markers;
    auto marker = markers.end();
    // The binary search needs the event's markers sorted by frame.
    if (callbackMask & CallbackTimelineMarker)
        marker = std::lower_bound(markers.begin(), markers.end(), from,
                                  [](const MarkerData& m, std::int64_t frame) { return m.frame < frame; });
    const bool beats = (callbackMask & CallbackTimelineBeat) && event_->beatFrames > 0;
    // The division lands on the beat at or before `from`; the loop then steps past a beat already
    // gone by. With beats every 24000 frames and `from` at 100, it moves from beat 0 to beat 1.
    auto beat = beats ? static_cast<std::int64_t>(std::floor(static_cast<double>(from) / event_->beatFrames)) : 0;
    while (beats && beatFrame(beat) < from)
        ++beat;
    for (;;) {
        // `to` stands for "none left", so the pass ends once neither kind has anything inside the
        // range.
        const std::int64_t markerAt = marker != markers.end() ? marker->frame : to;
        const std::int64_t beatAt = beats ? beatFrame(beat) : to;
        if (markerAt >= to && beatAt >= to)
            break;
        if (markerAt <= beatAt) {
            noteMarker(*marker++, offset + static_cast<int>(markerAt - from), notes);
        } else {
            noteBeat(beat, beatAt, offset + static_cast<int>(beatAt - from), notes);
            ++beat;
        }
    }
}

void InstanceState::noteMarkersAt(std::int64_t frame, int offset, NoteSink& notes) const
{
    if (!(callbackMask & CallbackTimelineMarker))
        return;
    for (const MarkerData& marker : event_->markers)
        if (marker.frame == frame)
            noteMarker(marker, offset, notes);
}

void InstanceState::noteMarker(const MarkerData& marker, int offset, NoteSink& notes) const
{
    TimelineNote note = makeNote(CallbackTimelineMarker, marker.frame, offset);
    note.markerName = marker.name.c_str();
    notes.add(std::move(note));
}

std::int64_t InstanceState::beatFrame(std::int64_t index) const
{
    // Multiplied out from beat 0, so rounding never builds up: at 22050.25 frames a beat, beat 4
    // falls on 88201, where adding rounded beats would give 88200.
    return std::llround(static_cast<double>(index) * event_->beatFrames);
}

void InstanceState::noteBeat(std::int64_t index, std::int64_t frame, int offset,
                             NoteSink& notes) const
{
    const int upper = event_->timeSignatureUpper;
    TimelineNote note = makeNote(CallbackTimelineBeat, frame, offset);
    // Beats count from 0 inside and from 1 for the callback: index 5 with 4 beats to the bar is
    // bar 2, beat 2. `upper` must not be 0.
    note.beat.bar = static_cast<int>(index / upper) + 1;
    note.beat.beat = static_cast<int>(index % upper) + 1;
    note.beat.positionMs = note.positionMs;
    note.beat.tempo = static_cast<float>(event_->tempo);
    note.beat.timeSignatureUpper = upper;
    note.beat.timeSignatureLower = event_->timeSignatureLower;
    notes.add(std::move(note));
}

TimelineNote InstanceState::makeNote(CallbackType type, std::int64_t frame, int offset) const
{
    TimelineNote note{};
    note.instance = id_;
    note.type = type;
    note.offset = offset;
    note.event = event_;
    // The time of the note's own frame, not of the block's start. `order` stays 0 here until the
    // mixer numbers the block's notes.
    note.positionMs = static_cast<int>(std::llround(static_cast<double>(frame) * 1000.0 / rate_));
    return note;
}

}  // namespace audio
