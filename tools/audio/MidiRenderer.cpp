/*
 * Turns a list of timed notes into interleaved stereo samples by driving one FluidSynth instance
 * by hand. render() sets up the channels, converts the notes to key events on exact frames, and
 * synthesises the stretches between those events. It then flushes the synthesiser, so successive
 * pieces can share it. The constructor reports failure through its error text and leaves the
 * object not ready, in which case render() gives silence of the full length.
 */
#include "MidiRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace audiotool {

namespace {

fluid_synth_t* synthOf(void* synth)
{
    return static_cast<fluid_synth_t*>(synth);
}

struct Event {
    long frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

}  // namespace

MidiRenderer::MidiRenderer(int rate, std::string& error) : rate_(rate)
{
    // Only real failures are worth a line in the build's output.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Only the instruments a piece plays are read from the 140 MB font.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setnum(settings, "synth.reverb.room-size", 0.55);
    fluid_settings_setnum(settings, "synth.reverb.damp", 0.4);
    fluid_settings_setnum(settings, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings, "synth.reverb.level", 0.7);
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    // Kept before the synthesiser is made, so the destructor frees the settings on the failing
    // paths too.
    settings_ = settings;
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        error = "FluidSynth did not start";
        return;
    }
    fontId_ = fluid_synth_sfload(synth, kSoundFont, 1);
    if (fontId_ == FLUID_FAILED) {
        error = std::string("cannot load the sound font ") + kSoundFont + " (Debian's fluid-soundfont-gm)";
        delete_fluid_synth(synth);
        return;
    }
    // Set last, so isReady() means that the font is loaded as well.
    synth_ = synth;
}

// The synthesiser goes first because it uses the settings.
MidiRenderer::~MidiRenderer()
{
    if (synth_)
        delete_fluid_synth(synthOf(synth_));
    if (settings_)
        delete_fluid_settings(static_cast<fluid_settings_t*>(settings_));
}

void MidiRenderer::reset(const std::vector<ChannelSetup>& channels)
{
    fluid_synth_t* synth = synthOf(synth_);
    fluid_synth_system_reset(synth);
    for (const ChannelSetup& c : channels) {
        // SoundFont percussion kits sit in bank 128, melodic programs in bank 0.
        const int bank = c.channel == kDrumChannel ? 128 : 0;
        fluid_synth_program_select(synth, c.channel, fontId_, bank, c.program);
        // Controllers 7, 10, 91 and 93 are volume, pan, reverb send and chorus send.
        fluid_synth_cc(synth, c.channel, 7, c.volume);
        fluid_synth_cc(synth, c.channel, 10, c.pan);
        fluid_synth_cc(synth, c.channel, 91, c.reverb);
        fluid_synth_cc(synth, c.channel, 93, 0);
    }
}

std::vector<float> MidiRenderer::render(const std::vector<ChannelSetup>& channels, std::vector<MidiNote> notes,
                                        double seconds)
{
    const long total = std::lround(seconds * rate_);
    std::vector<float> out(static_cast<std::size_t>(total) * 2);
    if (!synth_)
        return out;
    reset(channels);
    std::vector<Event> events;
    events.reserve(notes.size() * 2);
    for (const MidiNote& n : notes) {
        const long on = std::lround(n.start * rate_);
        // A note lasts at least one frame. With both events on the same frame, the sort below
        // would put the release before the strike and the key would hang.
        const long off = std::max(on + 1, std::lround((n.start + n.length) * rate_));
        // The velocity stops at 1 because MIDI takes a note-on of velocity 0 as a release.
        events.push_back({on, true, n.channel, std::clamp(n.key, 0, 127), std::clamp(n.velocity, 1, 127)});
        events.push_back({off, false, n.channel, std::clamp(n.key, 0, 127), 0});
    }
    // At one frame a key is let go before it is struck again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    fluid_synth_t* synth = synthOf(synth_);
    constexpr long kBlock = 4096;
    long frame = 0;
    std::size_t next = 0;
    while (frame < total) {
        while (next < events.size() && events[next].frame <= frame) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
            else
                fluid_synth_noteoff(synth, e.channel, e.key);
        }
        // Events due by now have been sent, so the next one lies ahead and each pass moves
        // forward. With the next event at frame 10000, the stretches from 0 end at 4096, 8192 and
        // 10000. Events at or after the end are never sent.
        long until = next < events.size() ? std::min(events[next].frame, total) : total;
        until = std::min(until, frame + kBlock);
        // Left and right share one buffer: left starts at the even index, right one further, both
        // with a stride of 2.
        fluid_synth_write_float(synth, static_cast<int>(until - frame), out.data(), static_cast<int>(frame * 2), 2,
                                out.data(), static_cast<int>(frame * 2 + 1), 2);
        frame = until;
    }
    flush();
    return out;
}

// The reverb keeps ringing after the notes: silence it so the next piece starts from nothing, as
// if the synthesiser were new (what a piece sounds like must not depend on the one before).
void MidiRenderer::flush()
{
    fluid_synth_t* synth = synthOf(synth_);
    fluid_synth_all_sounds_off(synth, -1);
    fluid_synth_system_reset(synth);
    std::vector<float> scratch(2 * 4096);
    // Whole blocks only, about two seconds: at a rate of 44100 this is 88200 / 4096 = 21 blocks.
    for (int i = 0; i < 2 * rate_ / 4096; ++i)
        fluid_synth_write_float(synth, 4096, scratch.data(), 0, 2, scratch.data(), 1, 2);
}

}  // namespace audiotool
