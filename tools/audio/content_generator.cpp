// Generates the game's own sounds and music, and the bank descriptions that use them:
//   audio_content_generator <folder>
// Everything is synthesised from fixed numbers and a fixed noise seed, so every run makes the
// same sounds. The descriptions go to <folder>/<bank>.json, ready for audio_bank_builder.
#include "game/app/audio/SampleWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Format = audio::SampleWriter::Format;

constexpr int kRate = 24000;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;

// A small linear congruential generator: the same noise on every machine.
struct Noise {
    std::uint32_t state = 0x1234567u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

size_t samplesFor(double seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

// A plucked tone: quick attack, exponential decay, a touch of the octave for brightness.
Mono pluck(double hz, double seconds, double decay, float level = 0.6f)
{
    Mono out(samplesFor(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::min(1.0, t * 400) * std::exp(-t * decay);
        out[i] = level * static_cast<float>(envelope * (std::sin(2 * kPi * hz * t) +
                                                        0.3 * std::sin(4 * kPi * hz * t)));
    }
    return out;
}

// A pitch glide, for swipes and pop-ups.
Mono glide(double fromHz, double toHz, double seconds, float level = 0.5f)
{
    Mono out(samplesFor(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(out.size());
        phase += 2 * kPi * (fromHz + (toHz - fromHz) * p) / kRate;
        out[i] = level * static_cast<float>(std::sin(kPi * p) * std::sin(phase));
    }
    return out;
}

Mono click(double seconds, double decay, float level, Noise& noise)
{
    Mono out(samplesFor(seconds));
    float smooth = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        smooth += 0.35f * (noise.next() - smooth);
        out[i] = level * smooth * static_cast<float>(std::exp(-t * decay));
    }
    return out;
}

Mono sequence(const std::vector<Mono>& parts, double gapSeconds)
{
    Mono out;
    for (const Mono& part : parts) {
        const size_t at = out.size();
        out.resize(std::max(out.size(), at + part.size()));
        for (size_t i = 0; i < part.size(); ++i)
            out[at + i] += part[i];
        out.resize(at + samplesFor(gapSeconds));
    }
    return out;
}

void addAt(std::vector<float>& stereo, size_t frame, const Mono& sound, float left, float right)
{
    for (size_t i = 0; i < sound.size() && (frame + i) * 2 + 1 < stereo.size(); ++i) {
        stereo[(frame + i) * 2] += sound[i] * left;
        stereo[(frame + i) * 2 + 1] += sound[i] * right;
    }
}

double noteHz(int semitonesFromA)
{
    return 220.0 * std::pow(2.0, semitonesFromA / 12.0);
}

// A loop of `bars` bars: kick on every beat, hats between, a bass line and a soft chord per bar.
std::vector<float> music(double tempo, int bars, int key)
{
    const double beat = 60.0 / tempo;
    const size_t beatSamples = samplesFor(beat);
    std::vector<float> stereo(beatSamples * 4 * static_cast<size_t>(bars) * 2);
    Noise noise;
    const int progression[] = {0, 7, 9, 5};  // I V vi IV
    const Mono kick = glide(120, 45, 0.18, 0.8f);
    for (int bar = 0; bar < bars; ++bar) {
        const int root = key + progression[bar % 4];
        const size_t barStart = beatSamples * 4 * static_cast<size_t>(bar);
        const Mono chord = sequence({pluck(noteHz(root + 12), beat * 4, 1.2, 0.12f)}, 0);
        addAt(stereo, barStart, chord, 0.7f, 0.5f);
        addAt(stereo, barStart, pluck(noteHz(root + 16), beat * 4, 1.2, 0.1f), 0.5f, 0.7f);
        for (int b = 0; b < 4; ++b) {
            const size_t at = barStart + beatSamples * static_cast<size_t>(b);
            addAt(stereo, at, kick, 0.8f, 0.8f);
            addAt(stereo, at + beatSamples / 2, click(0.05, 80, 0.25f, noise), 0.4f, 0.6f);
            addAt(stereo, at, pluck(noteHz(root - 12), beat * 0.9, 4, 0.35f), 0.6f, 0.6f);
        }
    }
    return stereo;
}

bool writeMono(const std::string& dir, const std::string& file, const Mono& sound, Format format)
{
    std::string error;
    if (!audio::SampleWriter::write(dir + "/" + file, sound, 1, kRate, format, error)) {
        std::fprintf(stderr, "audio_content_generator: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool writeDescription(const std::string& dir, const std::string& bank, const json& events)
{
    std::ofstream out(dir + "/" + bank + ".json");
    out << json{{"name", bank}, {"events", events}}.dump(2) << "\n";
    return static_cast<bool>(out);
}

json oneShot(const std::string& name, const std::string& file)
{
    return {{"path", "event:/" + name}, {"sample", file}};
}

// What the game steers its music with; "GameFilterPct" closes a low-pass over the music.
json musicParameters()
{
    json parameters = json::array();
    const char* unitRange[] = {"Progression", "LevelProgression", "SpeedChangeProgression", "TilesDropping"};
    for (const char* name : unitRange)
        parameters.push_back({{"name", name}, {"min", 0}, {"max", 1}, {"default", 0}});
    const char* counters[] = {"Level", "Level1", "ChangingSpeed", "MatchCount", "Beat", "Bar"};
    for (const char* name : counters)
        parameters.push_back({{"name", name}, {"min", 0}, {"max", 1000}, {"default", 0}});
    const char* percents[] = {"SpeedChange", "SpeedChangeB", "SpeedChangeC", "SpeedChangeEnd"};
    for (const char* name : percents)
        parameters.push_back({{"name", name}, {"min", 0}, {"max", 100}, {"default", 0}});
    parameters.push_back({{"name", "GameFilterPct"}, {"min", 0}, {"max", 100}, {"default", 0},
                          {"effect", "lowpass"}});
    return parameters;
}

// The one-shot whose markers set up the beat logic of a bank.
json setupEvents()
{
    return {{"path", "event:/setupEvents"},
            {"length", {{"seconds", 0.1}}},
            {"markers", json::array({{{"name", "o:pr:100"}, {"seconds", 0}}, {{"name", "sq:q:2"}, {"seconds", 0}}})}};
}

bool makeSfxBank(const std::string& dir)
{
    Noise noise;
    const bool written =
        writeMono(dir, "s-button.wav", pluck(880, 0.12, 40), Format::Wav) &&
        writeMono(dir, "s-buttonPressed.wav", click(0.06, 70, 0.6f, noise), Format::Wav) &&
        writeMono(dir, "s-buttonReleased.wav", pluck(1175, 0.1, 45), Format::Wav) &&
        writeMono(dir, "s-popUpPopIn.wav", glide(400, 900, 0.18), Format::Wav) &&
        writeMono(dir, "s-popUpPopOut.wav", glide(900, 400, 0.18), Format::Wav) &&
        writeMono(dir, "s-tilvanMnemonic.flac",
                  sequence({pluck(noteHz(3), 0.5, 6), pluck(noteHz(7), 0.5, 6), pluck(noteHz(10), 0.9, 4)}, 0.16),
                  Format::Flac) &&
        writeMono(dir, "c-gameOverBegin.flac", glide(600, 150, 0.6, 0.6f), Format::Flac);
    const json events = json::array({oneShot("s-button", "s-button.wav"),
                                      oneShot("s-buttonPressed", "s-buttonPressed.wav"),
                                      oneShot("s-buttonReleased", "s-buttonReleased.wav"),
                                      oneShot("s-popUpPopIn", "s-popUpPopIn.wav"),
                                      oneShot("s-popUpPopOut", "s-popUpPopOut.wav"),
                                      oneShot("s-tilvanMnemonic", "s-tilvanMnemonic.flac"),
                                      oneShot("c-gameOverBegin", "c-gameOverBegin.flac")});
    return written && writeDescription(dir, "TilvanSFX", events);
}

bool writeBoardSounds(const std::string& dir)
{
    Noise noise;
    return writeMono(dir, "c-match.wav", sequence({pluck(noteHz(15), 0.2, 18), pluck(noteHz(19), 0.25, 14)}, 0.06),
                     Format::Wav) &&
           writeMono(dir, "c-anyMatch.wav", pluck(noteHz(22), 0.2, 20), Format::Wav) &&
           writeMono(dir, "c-touchBegan.wav", click(0.04, 90, 0.5f, noise), Format::Wav) &&
           writeMono(dir, "c-tileDrop.wav", glide(300, 180, 0.12), Format::Wav) &&
           writeMono(dir, "c-blockedMove.wav", pluck(110, 0.15, 25), Format::Wav);
}

json boardEvents()
{
    return json::array({oneShot("c-match", "c-match.wav"), oneShot("c-anyMatch", "c-anyMatch.wav"),
                        oneShot("c-touchBegan", "c-touchBegan.wav"), oneShot("c-tileDrop", "c-tileDrop.wav"),
                        oneShot("c-blockedMove", "c-blockedMove.wav")});
}

bool makeGameBank(const std::string& dir)
{
    std::string error;
    if (!writeBoardSounds(dir) ||
        !audio::SampleWriter::write(dir + "/tilvan-loop.ogg", music(100, 4, 0), 2, kRate, Format::OggVorbis, error)) {
        std::fprintf(stderr, "audio_content_generator: %s\n", error.c_str());
        return false;
    }
    json events = boardEvents();
    events.push_back({{"path", "event:/c-loop-music"}, {"sample", "tilvan-loop.ogg"}, {"loop", true},
                      {"tempo", 100}, {"fadeOut", 0.5}, {"parameters", musicParameters()}});
    events.push_back({{"path", "event:/loop-drop"}, {"sample", "tilvan-loop.ogg"}, {"loop", true}, {"volume", 0.5}});
    events.push_back(setupEvents());
    return writeDescription(dir, "Tilvan", events);
}

// A tempo bank: the finite track ends with "track-complete"; the infinite one loops bars 2 to 8.
bool makeTempoBank(const std::string& dir, const std::string& bank, double tempo, int key)
{
    constexpr int kBars = 8;
    const std::string file = bank + "-music.flac";
    std::string error;
    if (!audio::SampleWriter::write(dir + "/" + file, music(tempo, kBars, key), 2, kRate, Format::Flac, error)) {
        std::fprintf(stderr, "audio_content_generator: %s\n", error.c_str());
        return false;
    }
    const json signature = json::array({4, 4});
    json events = boardEvents();
    events.push_back({{"path", "event:/track-finite"}, {"sample", file}, {"tempo", tempo},
                      {"timeSignature", signature}, {"length", {{"beats", kBars * 4}}},
                      {"markers", json::array({{{"name", "slc:on"}, {"beat", 0}},
                                               {{"name", "slc"}, {"beat", 16}},
                                               {{"name", "track-complete"}, {"beat", kBars * 4}}})},
                      {"parameters", musicParameters()}});
    events.push_back({{"path", "event:/track-infinite"}, {"sample", file}, {"tempo", tempo},
                      {"timeSignature", signature}, {"length", {{"beats", kBars * 4}}},
                      {"loop", {{"startBeat", 4}, {"endBeat", kBars * 4}}},
                      {"markers", json::array({{{"name", "slc"}, {"beat", 16}}})},
                      {"parameters", musicParameters()}});
    events.push_back(setupEvents());
    return writeDescription(dir, bank, events);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: audio_content_generator <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Track {
        const char* bank;
        double tempo;
        int key;
    };
    const Track tracks[] = {{"Tilvan2Tempo", 120, 0},  {"TilvanTempo", 124, 3},   {"Tandril1Tempo", 110, 5},
                            {"Tandril2Tempo", 96, -2}, {"Quillon1Tempo", 132, 7}, {"Vesk3Tempo", 104, 2}};
    bool ok = makeSfxBank(dir) && writeBoardSounds(dir) && makeGameBank(dir);
    for (const Track& track : tracks)
        ok = ok && makeTempoBank(dir, track.bank, track.tempo, track.key);
    return ok ? 0 : 1;
}
