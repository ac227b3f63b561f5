// Renders note lists through FluidSynth with the General MIDI sound font, offline and at a
// fixed rate, so the same notes give the same samples on every build.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace audiotool {

constexpr int kDrumChannel = 9;

struct MidiNote {
    double start = 0;   // seconds
    double length = 0;  // seconds until the key is let go
    int channel = 0;
    int key = 60;
    int velocity = 100;
};

struct ChannelSetup {
    int channel = 0;
    int program = 0;  // General MIDI program from 0; on the drum channel, the kit
    int volume = 100;
    int pan = 64;
    int reverb = 40;
};

class MidiRenderer {
public:
    // The sound font Debian's fluid-soundfont-gm installs.
    static constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

    MidiRenderer(int rate, std::string& error);
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    bool isReady() const { return synth_ != nullptr; }
    int rate() const { return rate_; }

    // Interleaved stereo, `seconds` long, from a silent synthesiser every time.
    std::vector<float> render(const std::vector<ChannelSetup>& channels, std::vector<MidiNote> notes,
                              double seconds);

private:
    void reset(const std::vector<ChannelSetup>& channels);
    void flush();

    int rate_;
    void* settings_ = nullptr;
    void* synth_ = nullptr;
    int fontId_ = -1;
};

}  // namespace audiotool
