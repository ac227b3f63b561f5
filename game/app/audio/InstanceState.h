// The playing side of one event instance: timeline position, fades, parameters and the timeline
// notes it owes its callback. Used by the mixer with its lock held.
#pragma once

#include "game/app/audio/AudioTypes.h"
#include "game/app/audio/LowPassFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

struct EventData;
struct MarkerData;
class Sample;
class SampleStream;
class StreamFeeder;

// A timeline note found while rendering, delivered once the block is mixed.
struct TimelineNote {
    std::uint64_t instance;
    CallbackType type;
    int offset;           // frame of the block at which it sounds
    std::uint32_t order;  // place among the block's notes as rendered
    std::shared_ptr<const EventData> event;  // keeps the marker name alive during the callback
    const char* markerName;
    TimelineBeatInfo beat;
    int positionMs;
};

class InstanceState {
public:
    static constexpr int kMaxBlock = 256;  // frames the mixer renders at a time
    // Bounds the room one instance may claim for its notes, whatever its timeline.
    static constexpr std::size_t kMaxNotesPerBlock = 4096;

    // Streamed sounds are fed by `feeder`.
    InstanceState(std::uint64_t id, std::uint64_t bankId, std::shared_ptr<const EventData> event, int rate,
                  StreamFeeder& feeder);
    ~InstanceState();
    InstanceState(const InstanceState&) = delete;
    InstanceState& operator=(const InstanceState&) = delete;

    std::uint64_t id() const { return id_; }
    std::uint64_t bankId() const { return bankId_; }
    const EventData& event() const { return *event_; }

    // Plays from the start. An event whose sample data is still loading starts when it is in
    // (playBegins); until then the instance is playing at position 0 and silent.
    void start();
    bool isWaitingForSamples() const { return waiting_; }
    // The event's samples are in: a start that waited for them begins now.
    void playBegins();
    // On a paused instance a stop that allows a fade completes at once: there is nothing to hear.
    void stop(StopMode mode);
    PlaybackState state() const { return state_; }
    bool isActive() const { return state_ == PlaybackState::Playing || state_ == PlaybackState::Stopping; }
    // Pausing during a fade-out ends it.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    bool released = false;
    std::uint64_t noteBlock = 0;  // the last mixer block that brought notes for the callback
    void* userData = nullptr;
    EventCallback callback = nullptr;
    std::uint32_t callbackMask = 0;

    // Unknown names are accepted and change nothing.
    void setParameter(const std::string& name, float value);
    bool getParameter(const std::string& name, float& value) const;
    int positionMs() const;

    // Advances by `frames`, adding the sound to `mix` when it is not null (a voice over the limit
    // still moves along its timeline), and appends the notes its callback asked for in time order.
    // It never grows `notes`: a note that finds no room is counted in `dropped`.
    void render(float* mix, int frames, std::vector<TimelineNote>& notes, std::size_t& dropped);
    // The most notes one block can bring: every marker at most twice (in a segment and at its
    // end) and every beat, for each pass through a loop shorter than a block.
    std::size_t notesPerBlock() const;

private:
    void beginPlayback();
    void wakeAudibleLayers();
    float layerTarget(std::size_t layer) const;
    bool streamsPrimed() const;
    void skipStreams(int frames);
    void renderSegment(float* mix, int offset, int frames);
    struct NoteSink;
    void noteRange(std::int64_t from, std::int64_t to, int offset, NoteSink& notes) const;
    void noteMarkersAt(std::int64_t frame, int offset, NoteSink& notes) const;
    void noteMarker(const MarkerData& marker, int offset, NoteSink& notes) const;
    void noteBeat(std::int64_t index, std::int64_t frame, int offset, NoteSink& notes) const;
    std::int64_t beatFrame(std::int64_t index) const;
    TimelineNote makeNote(CallbackType type, std::int64_t frame, int offset) const;
    float gain() const;
    void applyParameterEffects();
    int readSample(float* scratch, int frames);
    void addLayers(float* scratch, int frames);

    StreamFeeder& feeder_;
    std::uint64_t id_;
    std::uint64_t bankId_;
    std::shared_ptr<const EventData> event_;
    int rate_;
    PlaybackState state_ = PlaybackState::Stopped;
    bool paused_ = false;
    std::int64_t position_ = 0;
    std::int64_t fadeRemaining_ = 0;
    std::vector<float> values_;
    float volume_ = 1;
    LowPassFilter filter_;
    bool waiting_ = false;            // started before the event's samples were in
    const Sample* sample_ = nullptr;  // the event's sound or the variant this start took
    // Streamed sounds of this start: the event's own and its layers' (null where decoded).
    std::shared_ptr<SampleStream> stream_;
    std::vector<std::shared_ptr<SampleStream>> layerStreams_;
    double pitch_ = 1;                // playback rate of the sound; the timeline keeps its pace
    double readPosition_ = 0;         // in the sound's frames, when the pitch is not 1
    std::vector<int> layerParameters_;  // index of each layer's parameter
    std::vector<float> layerGains_;     // where each layer's gain is, ramping to its target
};

}  // namespace audio
