/*
 * Plays events offline and checks the beat and marker notes that a recorder collects from the
 * timeline callbacks. Timeline sets up a system, a recorder and a started instance; a test then
 * advances the system in chunks of sample frames and takes the notes. Since the notes must not
 * depend on how the time is cut up, some tests repeat the same play with very different chunk
 * sizes and expect one fixed list. The rest cover the jump at a loop's end, the callback mask, and
 * more notes than there is room for.
 */
#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"
#include "game/app/audio/InstanceState.h"
#include "tests/engine/renderer/gl/LogCapture.h"

#include <gtest/gtest.h>

using namespace audiotest;
using audio::CallbackTimelineBeat;
using audio::CallbackTimelineMarker;
using audio::PlaybackState;

namespace {

constexpr std::uint32_t kBoth = CallbackTimelineMarker | CallbackTimelineBeat;

// An instance playing with its callbacks recorded, from the test bank or from the pair at `stem`.
struct Timeline {
    std::unique_ptr<audio::System> system;
    Recorder recorder;
    audio::EventInstance instance;

    // With no stem the test bank pair is loaded; with one the system starts empty and takes the
    // pair at that stem instead.
    explicit Timeline(const char* path, std::uint32_t mask = kBoth, const std::string& stem = {})
        : system(makeSystem(stem.empty() ? Banks::Both : Banks::None))
    {
        if (!stem.empty()) {
            // gtest's ASSERT macros return from the function they stand in and cannot be used in a
            // constructor, so a failed load is reported here and the constructor goes on.
            EXPECT_TRUE(loadPair(*system, stem));
        }
        instance = system->getEvent(path).createInstance();
        // Attached before the start, so that the beat and markers at 0 ms are recorded too.
        recorder.attach(instance, mask);
        instance.start();
    }
};

// Keeps the order of the notes. Everything else in a recording is a marker, so callers get the
// marker count by subtracting.
std::vector<Note> beatsOf(const std::vector<Note>& notes)
{
    std::vector<Note> beats;
    for (const Note& note : notes)
        if (note.type == CallbackTimelineBeat)
            beats.push_back(note);
    return beats;
}

}  // namespace

TEST(AudioTimeline, FiniteTrackBeatsEveryHalfSecondAndCompletes)
{
    Timeline timeline("event:/track-finite");
    // The first frame carries the first beat; after that, each half second brings exactly one.
    timeline.system->advance(1);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const std::vector<Note> beats = beatsOf(timeline.recorder.take());
        ASSERT_EQ(beats.size(), 1u);
        const audio::TimelineBeatInfo& beat = beats[0].beat;
        // 4/4 at 120 BPM: k = 5 is bar 2, beat 2, at 2500 ms. Bars and beats count from 1.
        EXPECT_EQ(beat.bar, k / 4 + 1);
        EXPECT_EQ(beat.beat, k % 4 + 1);
        EXPECT_EQ(beat.positionMs, k * 500);
        EXPECT_FLOAT_EQ(beat.tempo, 120.0f);
        EXPECT_EQ(beat.timeSignatureUpper, 4);
        EXPECT_EQ(beat.timeSignatureLower, 4);
        // Play is one frame ahead from the first advance, so each half second ends just past the
        // next beat. The eighth ends one frame past 4 s, where the track is over and brings no
        // ninth beat.
        timeline.system->advance(frames(0.5));
    }
    EXPECT_EQ(timeline.instance.getPlaybackState(), PlaybackState::Stopped);
}

TEST(AudioTimeline, MarkersArriveInOrderWhateverTheBlockSize)
{
    for (std::int64_t chunk : {std::int64_t{7}, std::int64_t{256}, std::int64_t{1000}, frames(5)}) {
        SCOPED_TRACE(chunk);
        Timeline timeline("event:/track-finite");
        // An uneven chunk size runs a little past 5 s, which changes nothing because the track
        // stops at 4 s.
        for (std::int64_t done = 0; done < frames(5); done += chunk)
            timeline.system->advance(chunk);
        std::vector<std::pair<std::string, int>> seen;
        for (const Note& note : timeline.recorder.take())
            seen.emplace_back(note.type == CallbackTimelineMarker ? note.marker : "beat", note.positionMs);
        // Where a marker and a beat share a position, as at 0 ms, the marker comes first. The
        // marker at the very end, 4000 ms, is still delivered.
        const std::vector<std::pair<std::string, int>> expected = {
            {"start", 0},    {"beat", 0},    {"beat", 500},  {"beat", 1000}, {"cs:on", 1250},
            {"beat", 1500},  {"beat", 2000}, {"beat", 2500}, {"beat", 3000}, {"beat", 3500},
            {"track-complete", 4000}};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(timeline.instance.getPlaybackState(), PlaybackState::Stopped);
    }
}

TEST(AudioTimeline, LoopingTrackWrapsAndKeepsItsBeats)
{
    // 3/4 at 120 BPM, nine beats long, looping beats 3 to 9 (1.5 s to 4.5 s).
    Timeline timeline("event:/track-infinite");
    timeline.system->advance(1);
    int loopTops = 0;
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(n);
        const std::vector<Note> notes = timeline.recorder.take();
        const std::vector<Note> beats = beatsOf(notes);
        ASSERT_EQ(beats.size(), 1u) << "one beat every half second, across the wrap too";
        // After the nine beats of the first pass the index goes round 3 to 8: n = 9 gives 3, n =
        // 14 gives 8 and n = 15 gives 3 again.
        const int k = n < 9 ? n : 3 + (n - 9) % 6;  // beat index on the timeline
        EXPECT_EQ(beats[0].beat.bar, k / 3 + 1);
        EXPECT_EQ(beats[0].beat.beat, k % 3 + 1);
        EXPECT_EQ(beats[0].positionMs, k * 500);
        // What is not a beat is the loop start's marker. It comes with beat index 3, at n = 3, 9,
        // 15 and 21, which makes the 4 expected below.
        loopTops += static_cast<int>(notes.size() - beats.size());
        timeline.system->advance(frames(0.5));
    }
    EXPECT_EQ(loopTops, 4) << "the marker at the loop start comes on every pass";
    EXPECT_EQ(timeline.instance.getPlaybackState(), PlaybackState::Playing);
}

TEST(AudioTimeline, TheMaskChoosesTheCallbacks)
{
    struct Case {
        std::uint32_t mask;
        size_t markers;
        size_t beats;
    };
    // The three markers are "start", "cs:on" and "track-complete". With a mask of 0 the event
    // plays just the same but reports nothing.
    for (const Case& c : {Case{kBoth, 3, 8}, Case{CallbackTimelineMarker, 3, 0}, Case{CallbackTimelineBeat, 0, 8},
                          Case{0, 0, 0}}) {
        SCOPED_TRACE(c.mask);
        Timeline timeline("event:/track-finite", c.mask);
        timeline.system->advance(frames(5));
        const std::vector<Note> notes = timeline.recorder.take();
        EXPECT_EQ(beatsOf(notes).size(), c.beats);
        EXPECT_EQ(notes.size() - beatsOf(notes).size(), c.markers);
    }
}

TEST(AudioTimeline, SilentTimelineDeliversItsMarkers)
{
    Timeline timeline("event:/setup", CallbackTimelineMarker);
    timeline.system->advance(frames(0.6));
    const std::vector<Note> notes = timeline.recorder.take();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].marker, "o:pr:100");
    // With nothing left on its timeline the instance stops by itself, within the 0.6 s advanced.
    EXPECT_EQ(timeline.instance.getPlaybackState(), PlaybackState::Stopped);
}

TEST(AudioTimeline, RecordsArriveInTimeOrderWithinABlockAndAcrossTheWrap)
{
    // At 120 BPM a marker 1 ms after a beat lies 48 frames behind it, in the same block or the
    // next; the loop (beats 2 to 6) jumps back onto a beat with such a marker too.
    const std::string stem = buildBank(R"({"name": "Tight", "events": [
        {"path": "event:/tight", "sample": "hum.flac", "tempo": 120, "length": {"beats": 6},
         "loop": {"startBeat": 2, "endBeat": 6},
         "markers": [{"name": "after-1", "beat": 1.002}, {"name": "after-2", "beat": 2.002},
                     {"name": "before-end", "beat": 5.998}]}]})");
    // No beat appears at 3000 ms: the loop's end jumps to the beat at 1000 ms instead, 1 ms after
    // "before-end".
    const std::vector<std::pair<std::string, int>> expected = {
        {"beat", 0},    {"beat", 500},  {"after-1", 501}, {"beat", 1000},       {"after-2", 1001},
        {"beat", 1500}, {"beat", 2000}, {"beat", 2500},   {"before-end", 2999}, {"beat", 1000},
        {"after-2", 1001}, {"beat", 1500}, {"beat", 2000}};
    // With 48 frames, 1 ms, a marker comes in the call after its beat's; with the largest chunk
    // the whole play, wrap included, falls in one call.
    for (std::int64_t chunk : {std::int64_t{7}, std::int64_t{48}, std::int64_t{100}, std::int64_t{256},
                               std::int64_t{1000}, frames(4.2)}) {
        SCOPED_TRACE(chunk);
        Timeline timeline("event:/tight", kBoth, stem);
        // This event loops on, so the last chunk is cut to end at 4.2 s sharp: 3 s to the loop's
        // end and 1.2 s of the next pass, which reaches 2200 ms, past the beat at 2000.
        for (std::int64_t done = 0; done < frames(4.2); done += chunk)
            timeline.system->advance(std::min(chunk, frames(4.2) - done));
        std::vector<std::pair<std::string, int>> seen;
        for (const Note& note : timeline.recorder.take())
            seen.emplace_back(note.type == CallbackTimelineMarker ? note.marker : "beat", note.positionMs);
        EXPECT_EQ(seen, expected);
    }
}

TEST(AudioTimeline, ATimelineDenserThanTheNoteRoomLosesOnlyWhatDoesNotFit)
{
    // The mixing thread never grows its note buffer: 4100 markers on one frame are more than an
    // instance may claim, so the excess is dropped and said so, and the mix goes on.
    std::string markers;
    for (int i = 0; i < 4100; ++i)
        markers += std::string(i ? "," : "") + R"({"name": "m", "seconds": 0})";
    const std::string stem = buildBank(R"({"name": "Dense", "events": [{"path": "event:/dense",
        "length": {"seconds": 0.1}, "markers": [)" + markers + "]}]}");
    Timeline timeline("event:/dense", CallbackTimelineMarker, stem);
    timeline.system->advance(frames(0.2));
    const size_t received = timeline.recorder.take().size();
    // The exact number let through is left open: at least one block's worth, but fewer than were
    // sent.
    EXPECT_GE(received, audio::InstanceState::kMaxNotesPerBlock);
    EXPECT_LT(received, 4100u);
    // The loss is logged by update and not while mixing, so the capture can begin after the
    // advance. The count in the message plus the notes received must come to 4100, so that no note
    // goes missing unreported.
    engine::test::LogCapture log;
    timeline.system->update();
    EXPECT_EQ(log.getText(), "audio: " + std::to_string(4100 - received) +
                                 " timeline notes found no room and were dropped\n");
    EXPECT_EQ(timeline.instance.getPlaybackState(), PlaybackState::Stopped);
}
