// Generates the game's own sounds and music, and the bank descriptions that use them:
//   audio_content_generator <folder> <loudness table>
// The music and most effects are notes of our own (Songs.cpp, Effects.cpp) played through
// FluidSynth with the General MIDI sound font; the rest is synthesised from fixed numbers and a
// fixed noise seed. Every sound is levelled to its kind's loudness in the table, and every loop
// is made to join without a click. The descriptions go to <folder>/<bank>.json, ready for
// audio_bank_builder. Every run writes the same bytes.
#include "Effects.h"
#include "LoopJoin.h"
#include "LoudnessMeter.h"
#include "LoudnessTable.h"
#include "MidiRenderer.h"
#include "Songs.h"

#include "game/app/SoundIds.h"
#include "game/app/audio/SampleWriter.h"
#include "game/app/audio/SoundFile.h"
#include "tools/HelpOption.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using audiotool::Song;
using Format = audio::SampleWriter::Format;

constexpr int kRate = 48000;  // the mixer's own rate, so loading converts nothing
constexpr int kFiniteBars = 96;
constexpr int kIntroBars = 8;
constexpr int kLoopBars = 32;
constexpr double kMusicQuality = 0.3;
constexpr double kEffectQuality = 0.45;
// The loudest a sound may peak before encoding, room left for the encoder's overshoot under
// -1 dBFS; the music with all its layers on counts as one sound.
constexpr float kPeakCeiling = 0.8f;
// How long notes ring past the end of a loop's cycle, and the crossfade at a loop region's start.
constexpr double kRingSeconds = 3;
constexpr double kJoinSeconds = 0.05;

struct Failure {
    std::mutex mutex;
    std::string message;
    void set(const std::string& text)
    {
        std::lock_guard lock(mutex);
        if (message.empty())
            message = text;
    }
};

const audiotool::LoudnessTable* table = nullptr;

std::size_t toFrames(double seconds)
{
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

// A timeline position as the mixer places it: beats to seconds, then the nearest frame.
std::size_t beatFrame(const Song& song, int beat)
{
    return toFrames(beat * 60.0 / song.tempo);
}

float peakOf(const std::vector<float>& samples)
{
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::abs(s));
    return loudest;
}

void scale(std::vector<float>& samples, double gain)
{
    for (float& s : samples)
        s = static_cast<float>(s * gain);
}

// A loop is measured as it plays, round its join.
std::vector<float> twice(const std::vector<float>& samples)
{
    std::vector<float> both = samples;
    both.insert(both.end(), samples.begin(), samples.end());
    return both;
}

// The gain that brings the sound `name` to its kind's loudness; 0 with the failure set when the
// table has no kind for it.
double gainFor(const std::string& name, const std::vector<float>& samples, int channels, bool loops, Failure& failure)
{
    const audiotool::LoudnessTable::Kind* kind = table->kindOf(name);
    if (!kind) {
        failure.set("the loudness table has no kind for \"" + name + "\"");
        return 0;
    }
    const double measured =
        audiotool::LoudnessMeter::measure(kind->measure, loops ? twice(samples) : samples, channels, kRate);
    return audiotool::LoudnessMeter::gainFor(measured, kind->target);
}

// Keeps a sound under the ceiling; a sound held there is quieter than its target, which the
// test of the built banks reports.
void holdUnderCeiling(const std::string& label, std::vector<float>& samples, float peak)
{
    if (peak <= kPeakCeiling)
        return;
    std::fprintf(stderr, "audio_content_generator: %s held %.1f dB under its loudness by the peak ceiling\n",
                 label.c_str(), 20 * std::log10(peak / kPeakCeiling));
    scale(samples, kPeakCeiling / peak);
}

void level(const std::string& name, std::vector<float>& samples, int channels, bool loops, Failure& failure)
{
    scale(samples, gainFor(name, samples, channels, loops, failure));
    holdUnderCeiling(name, samples, peakOf(samples));
}

bool write(const std::string& dir, const std::string& file, std::vector<float> samples, int channels,
           double quality, Failure& failure)
{
    std::string error;
    const Format format = file.ends_with(".flac") ? Format::Flac : Format::OggVorbis;
    if (!audio::SampleWriter::write(dir + "/" + file, samples, channels, kRate, format, error, quality)) {
        failure.set(error);
        return false;
    }
    return true;
}

std::vector<float> decodedFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    audio::SoundFile file;
    std::string error;
    if (!file.open(bytes, error))
        return {};
    return file.readAll();
}

// Levels and writes a sound. The encoder takes a little off some of them (noise loses some of its
// highest band, which the loudness weighs most), so the sound is measured again as it decodes
// and, when the encoder moved it, written once more with what it lost made up.
void writeLevelled(const std::string& name, const std::string& dir, const std::string& file,
                   std::vector<float> samples, int channels, bool loops, double quality, Failure& failure)
{
    level(name, samples, channels, loops, failure);
    if (!write(dir, file, samples, channels, quality, failure))
        return;
    const double makeUp = gainFor(name, decodedFile(dir + "/" + file), channels, loops, failure);
    if (makeUp <= 0) {
        failure.set(dir + "/" + file + ": cannot be read back");
        return;
    }
    if (std::abs(20 * std::log10(makeUp)) < 0.1)
        return;
    scale(samples, makeUp);
    holdUnderCeiling(name, samples, peakOf(samples));
    write(dir, file, std::move(samples), channels, quality, failure);
}

// A looping effect is a second long, all of it one Ogg page, and readers differ on where such
// a short Vorbis stream ends (some lose its last 128 frames, which then clicks at the join):
// it is kept lossless, with its length exact in every reader.
std::string effectFile(int id, const Song* tuned)
{
    const std::string name = sound::eventName(id);
    const std::string file = name + (audiotool::effectLoops(id) ? ".flac" : ".ogg");
    return tuned ? tuned->bank + "-" + file : file;
}

std::string musicFile(const Song& song)
{
    return song.bank + "-music.ogg";
}

// --- Rendering, spread over a few threads: each has its own synthesiser ---

void renderShared(audiotool::MidiRenderer& renderer, const std::string& dir, Failure& failure, int from, int to)
{
    for (int id = from; id <= to; ++id) {
        if (!sound::eventName(id) || (id >= 29 && id <= 55) || id == 60 || id >= 133)
            continue;
        audiotool::EffectSound sound = audiotool::makeEffect(id, audiotool::classicSong(), renderer);
        writeLevelled(sound::eventName(id), dir, effectFile(id, nullptr), std::move(sound.mono), 1, sound.loop,
                      kEffectQuality, failure);
    }
}

void renderTuned(audiotool::MidiRenderer& renderer, const Song& song, const std::string& dir, Failure& failure)
{
    for (int id = 30; id <= 46; ++id) {
        audiotool::EffectSound sound = audiotool::makeEffect(id, song, renderer);
        writeLevelled(sound::eventName(id), dir, effectFile(id, &song), std::move(sound.mono), 1, sound.loop,
                      kEffectQuality, failure);
    }
    const auto variants = audiotool::sequenceVariants(song, renderer);
    for (std::size_t i = 1; i < variants.size(); ++i)
        writeLevelled(sound::eventName(43), dir, song.bank + "-sequence-" + std::to_string(i) + ".ogg", variants[i], 1,
                      false, kEffectQuality, failure);
}

// The music as the game plays it: the recording with the layers of `layers` added, each
// repeating every its own length from the start.
std::vector<float> mixWithLayers(const std::vector<float>& music, const std::vector<const std::vector<float>*>& layers,
                                 const std::vector<double>& gains)
{
    std::vector<float> mix = music;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const std::vector<float>& layer = *layers[l];
        const auto gain = static_cast<float>(gains[l]);
        for (std::size_t from = 0; from < mix.size() && !layer.empty(); from += layer.size()) {
            const std::size_t n = std::min(layer.size(), mix.size() - from);
            for (std::size_t i = 0; i < n; ++i)
                mix[from + i] += gain * layer[i];
        }
    }
    return mix;
}

double integrated(const std::vector<float>& stereo)
{
    return audiotool::LoudnessMeter::integrated(stereo, 2, kRate);
}

// The gain of the last of `layers` that makes the mix `rise` LU louder than the music alone,
// the other layers at their gains. A few steps of Newton's method on the layer's share of
// the mix, since the layers and the music are not quite independent.
double layerGain(const std::vector<float>& music, double musicLoudness, double rise,
                 const std::vector<const std::vector<float>*>& layers, std::vector<double> gains)
{
    const double target = musicLoudness + rise;
    gains.back() = 0;
    const double without = integrated(mixWithLayers(music, layers, gains));
    const double alone = audiotool::LoudnessMeter::integrated(*layers.back(), 2, kRate);
    if (!std::isfinite(alone) || target <= without)
        return 0;
    // The layer's power is what the mix lacks, if the two simply added.
    double gainDb = 10 * std::log10(std::pow(10, target / 10) - std::pow(10, without / 10)) - alone;
    for (int step = 0; step < 6; ++step) {
        gains.back() = std::pow(10, gainDb / 20);
        const double measured = integrated(mixWithLayers(music, layers, gains));
        if (std::abs(measured - target) < 0.1)
            break;
        const double share = std::max(0.1, 1 - std::pow(10, (without - measured) / 10));
        gainDb += (target - measured) / share;
    }
    return std::pow(10, gainDb / 20);
}

// The music, levelled to the table, and the layers "Level" adds, levelled so that each level
// raises the mix as the table says.
void levelMusic(const std::string& label, const std::string& event, std::vector<float>& music, std::vector<float>& arp,
                std::vector<float>& percussion, Failure& failure)
{
    scale(music, gainFor(event, music, 2, false, failure));
    const double loudness = integrated(music);
    const std::vector<const std::vector<float>*> layers = {&arp, &percussion};
    std::vector<double> gains = {0, 0};
    for (const audiotool::LoudnessTable::LayerRise& rise : table->layerRises()) {
        const std::size_t count = static_cast<std::size_t>(std::clamp(rise.level - 1, 1, 2));
        gains[count - 1] = layerGain(music, loudness, rise.rise, {layers.begin(), layers.begin() + count},
                                     {gains.begin(), gains.begin() + count});
    }
    scale(arp, gains[0]);
    scale(percussion, gains[1]);
    const float peak = peakOf(mixWithLayers(music, layers, {1, 1}));
    if (peak > kPeakCeiling) {
        holdUnderCeiling(label, music, peak);
        scale(arp, kPeakCeiling / peak);
        scale(percussion, kPeakCeiling / peak);
    }
}

// An eight-bar layer (or any cycle of notes) that loops without a click.
std::vector<float> renderCycle(audiotool::MidiRenderer& renderer, const std::vector<audiotool::ChannelSetup>& channels,
                               const std::vector<audiotool::MidiNote>& notes, double cycle)
{
    std::vector<float> out = renderer.render(channels, notes, cycle + kRingSeconds);
    audiotool::LoopJoin::wrapTail(out, 2, toFrames(cycle));
    return out;
}

void renderMusic(audiotool::MidiRenderer& renderer, const Song& song, int bars, const std::string& dir,
                 Failure& failure)
{
    const auto channels = audiotool::songChannels(song);
    // Rendered on a little past its end, so a loop region that ends with the recording has the
    // sound that follows it to join to.
    const double seconds = bars * audiotool::barSeconds(song);
    std::vector<float> music = renderer.render(channels, audiotool::arrangeSong(song, bars), seconds + kRingSeconds);
    audiotool::removeOffset(music, 2);
    // Both music events loop from the intro's end to the end of the loop's bars.
    if (!audiotool::LoopJoin::crossfadeRegion(music, 2, beatFrame(song, kIntroBars * 4),
                                              beatFrame(song, (kIntroBars + kLoopBars) * 4), toFrames(kJoinSeconds)))
        failure.set(song.bank + ": the music is too short for its loop");
    music.resize(toFrames(seconds) * 2);

    const double cycle = 8 * audiotool::barSeconds(song);
    std::vector<float> arp = renderCycle(renderer, channels, audiotool::arpeggioLayer(song), cycle);
    std::vector<float> percussion = renderCycle(renderer, channels, audiotool::percussionLayer(song), cycle);
    const bool classic = &song == &audiotool::classicSong();
    levelMusic(song.bank + " music", classic ? "c-loop-music" : "track-finite", music, arp, percussion, failure);
    write(dir, musicFile(song), std::move(music), 2, kMusicQuality, failure);
    write(dir, song.bank + "-level2.ogg", std::move(arp), 2, kMusicQuality, failure);
    write(dir, song.bank + "-level3.ogg", std::move(percussion), 2, kMusicQuality, failure);

    std::vector<float> groove =
        renderCycle(renderer, channels, audiotool::dropGroove(song), 2 * audiotool::barSeconds(song));
    writeLevelled("loop-drop", dir, song.bank + "-loop-drop.ogg", std::move(groove), 2, true, kMusicQuality, failure);
}

bool renderAll(const std::string& dir)
{
    struct Job {
        std::string label;
        std::function<void(audiotool::MidiRenderer&, Failure&)> run;
    };
    std::vector<Job> jobs;
    // The longest first, so the threads finish together.
    std::vector<const Song*> songs;
    for (const Song& song : audiotool::tempoSongs())
        songs.push_back(&song);
    for (const Song* song : songs)
        jobs.push_back({song->bank + " music", [song, &dir](audiotool::MidiRenderer& r, Failure& f) {
                            renderMusic(r, *song, kFiniteBars, dir, f);
                        }});
    jobs.push_back({audiotool::classicSong().bank + " music", [&dir](audiotool::MidiRenderer& r, Failure& f) {
                        renderMusic(r, audiotool::classicSong(), kIntroBars + kLoopBars, dir, f);
                    }});
    for (const Song* song : songs)
        jobs.push_back({song->bank + " tuned sounds",
                        [song, &dir](audiotool::MidiRenderer& r, Failure& f) { renderTuned(r, *song, dir, f); }});
    jobs.push_back({audiotool::classicSong().bank + " tuned sounds", [&dir](audiotool::MidiRenderer& r, Failure& f) {
                        renderTuned(r, audiotool::classicSong(), dir, f);
                    }});
    for (const auto& [from, to] : {std::pair{1, 28}, std::pair{56, 94}, std::pair{95, 132}})
        jobs.push_back({"sounds " + std::to_string(from) + " to " + std::to_string(to),
                        [&dir, from = from, to = to](audiotool::MidiRenderer& r, Failure& f) { renderShared(r, dir, f, from, to); }});

    // Two synthesisers, each with its own fixed share of the jobs. A line per finished job
    // shows the build's progress: the whole set takes minutes in a sanitizer build.
    Failure failure;
    std::atomic<std::size_t> finished{0};
    constexpr std::size_t kThreads = 2;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            std::string error;
            audiotool::MidiRenderer renderer(kRate, error);
            if (!renderer.isReady()) {
                failure.set(error);
                return;
            }
            for (std::size_t job = t; job < jobs.size(); job += kThreads) {
                jobs[job].run(renderer, failure);
                std::printf("audio_content_generator: %s (%zu of %zu)\n", jobs[job].label.c_str(), ++finished,
                            jobs.size());
                std::fflush(stdout);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    if (!failure.message.empty()) {
        std::fprintf(stderr, "audio_content_generator: %s\n", failure.message.c_str());
        return false;
    }
    return true;
}

// --- Bank descriptions ---

json oneShot(int id, const Song* tuned)
{
    return {{"path", std::string("event:/") + sound::eventName(id)}, {"sample", effectFile(id, tuned)}};
}

json unitParameter(const char* name, double max = 1)
{
    return {{"name", name}, {"min", 0}, {"max", max}, {"default", 0}};
}

// What the game steers its music with: "Level" adds the layers, "GameFilterPct" closes a
// low-pass, "TilesDropping" ducks the loops; the others are there for the markers and the sounds.
json musicParameters(bool ducks)
{
    json parameters = json::array();
    for (const char* name : {"Progression", "LevelProgression", "SpeedChangeProgression"})
        parameters.push_back(unitParameter(name, 100));
    for (const char* name : {"Level", "Level1", "ChangingSpeed", "MatchCount", "Beat", "Bar"})
        parameters.push_back({{"name", name}, {"min", 0}, {"max", 1000}, {"default", name == std::string("Level") ? 1 : 0}});
    for (const char* name : {"SpeedChange", "SpeedChangeB", "SpeedChangeC", "SpeedChangeEnd"})
        parameters.push_back(unitParameter(name, 100));
    for (int id = 30; id <= 46; ++id)
        parameters.push_back(unitParameter(sound::eventName(id)));
    parameters.push_back({{"name", "GameFilterPct"}, {"min", 0}, {"max", 100}, {"default", 0}, {"effect", "lowpass"}});
    json tiles = unitParameter("TilesDropping");
    if (ducks) {
        tiles["effect"] = "volume";
        tiles["curve"] = json::array({json::array({0, 1}), json::array({1, 0.45})});
    }
    parameters.push_back(tiles);
    return parameters;
}

json levelLayers(const Song& song)
{
    return json::array({{{"sample", song.bank + "-level2.ogg"}, {"parameter", "Level"}, {"from", 2}},
                        {{"sample", song.bank + "-level3.ogg"}, {"parameter", "Level"}, {"from", 3}}});
}

json marker(const char* name, int beat)
{
    return {{"name", name}, {"beat", beat}};
}

// "slc" on the downbeat of bars 5, 9, 13 ...; the chords armed with "o" in the seventh bar of
// every phrase after the intro and fired, "a" and "b" in turn, on the phrase's last beat.
json trackMarkers(int bars, bool finite)
{
    json markers = json::array();
    if (finite)
        markers.push_back(marker("slc:on", 0));
    for (int bar = 5; bar <= bars; bar += 4)
        markers.push_back(marker("slc", (bar - 1) * 4));
    for (int phrase = 1; phrase * 8 < bars; ++phrase) {
        const int firstBar = phrase * 8 + 1;
        markers.push_back(marker("o", (firstBar + 5) * 4));
        markers.push_back(marker(phrase % 2 ? "a" : "b", (firstBar + 6) * 4 + 3));
    }
    if (finite)
        markers.push_back(marker("track-complete", bars * 4 - 1));
    return markers;
}

json setupEvents()
{
    json markers = json::array();
    for (const char* name : {"startBeat:1,3", "o:pr:50", "o:a:c-match,c-anyMatch", "o:b:c-matchMultiple,c-matchRow",
                             "sq:d:2", "sq:e:c-touchMove"})
        markers.push_back({{"name", name}, {"seconds", 0}});
    return {{"path", "event:/setupEvents"}, {"length", {{"seconds", 0.1}}}, {"markers", markers}};
}

json loopDrop(const Song& song)
{
    return {{"path", "event:/loop-drop"}, {"sample", song.bank + "-loop-drop.ogg"}, {"loop", true},
            {"tempo", song.tempo}, {"fadeOut", 0.3}, {"parameters", musicParameters(true)}};
}

// How the game's state shapes single sounds: the match count raises the match sounds a
// semitone a match, the match counter's fill shapes its closing sound.
void shapeEffect(int id, json& event)
{
    if (id == 30 || id == 61 || id == 62 || id == 63)
        event["parameters"] = json::array({{{"name", "MatchCount"}, {"min", 0}, {"max", 1000}, {"default", 0},
                                            {"effect", "pitch"},
                                            {"curve", json::array({json::array({0, 0}), json::array({7, 7})})}}});
    if (id == 104)
        event["parameters"] = json::array({{{"name", "MatchCounterPercentage"}, {"min", 0}, {"max", 100},
                                            {"default", 100}, {"effect", "volume"},
                                            {"curve", json::array({json::array({0, 0.35}), json::array({100, 1})})}}});
    if (audiotool::effectLoops(id))
        event["loop"] = true;
}

json effectEvent(int id, const Song* tuned)
{
    json event = oneShot(id, id >= 30 && id <= 46 ? tuned : nullptr);
    shapeEffect(id, event);
    if (id == 43) {
        json variants = json::array();
        for (int i = 1; i <= 5; ++i)
            variants.push_back(tuned->bank + "-sequence-" + std::to_string(i) + ".ogg");
        event["variants"] = variants;
    }
    return event;
}

void addEffects(json& events, int from, int to, const Song* tuned)
{
    for (int id = from; id <= to; ++id)
        if (sound::eventName(id) && id != 60)
            events.push_back(effectEvent(id, tuned));
}

bool writeDescription(const std::string& dir, const std::string& bank, const json& events)
{
    std::ofstream out(dir + "/" + bank + ".json");
    out << json{{"name", bank}, {"events", events}}.dump(2) << "\n";
    return static_cast<bool>(out);
}

bool describeSfxBank(const std::string& dir)
{
    json events = json::array();
    addEffects(events, 1, 28, nullptr);
    return writeDescription(dir, "TilvanSFX", events);
}

// The board sounds every game bank has: the game-over sequence, the tuned sounds and the rest.
json gameEffects(const Song& song)
{
    json events = json::array();
    addEffects(events, 22, 28, &song);
    addEffects(events, 30, 46, &song);
    addEffects(events, 56, 132, &song);
    return events;
}

bool describeGameBank(const std::string& dir)
{
    const Song& song = audiotool::classicSong();
    json events = gameEffects(song);
    events.push_back(loopDrop(song));
    events.push_back({{"path", "event:/c-loop-music"}, {"sample", musicFile(song)}, {"tempo", song.tempo},
                      {"timeSignature", {4, 4}}, {"length", {{"beats", (kIntroBars + kLoopBars) * 4}}},
                      {"loop", {{"startBeat", kIntroBars * 4}, {"endBeat", (kIntroBars + kLoopBars) * 4}}},
                      {"fadeOut", 0.5}, {"parameters", musicParameters(true)}, {"layers", levelLayers(song)}});
    return writeDescription(dir, "Tilvan", events);
}

bool describeTempoBank(const std::string& dir, const Song& song)
{
    json events = gameEffects(song);
    events.push_back(loopDrop(song));
    const json signature = json::array({4, 4});
    events.push_back({{"path", "event:/track-finite"}, {"sample", musicFile(song)}, {"tempo", song.tempo},
                      {"timeSignature", signature}, {"length", {{"beats", kFiniteBars * 4}}}, {"fadeOut", 0.5},
                      {"markers", trackMarkers(kFiniteBars, true)}, {"parameters", musicParameters(false)},
                      {"layers", levelLayers(song)}});
    // The same recording: its intro, then its first verse and chorus again and again.
    const int infiniteBars = kIntroBars + kLoopBars;
    events.push_back({{"path", "event:/track-infinite"}, {"sample", musicFile(song)}, {"tempo", song.tempo},
                      {"timeSignature", signature}, {"length", {{"beats", infiniteBars * 4}}}, {"fadeOut", 0.5},
                      {"loop", {{"startBeat", kIntroBars * 4}, {"endBeat", infiniteBars * 4}}},
                      {"markers", trackMarkers(infiniteBars, false)}, {"parameters", musicParameters(false)},
                      {"layers", levelLayers(song)}});
    events.push_back(setupEvents());
    return writeDescription(dir, song.bank, events);
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage = "usage: audio_content_generator <folder> <loudness table>\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    audiotool::LoudnessTable loudness;
    std::string error;
    if (!loudness.load(argv[2], error)) {
        std::fprintf(stderr, "audio_content_generator: %s\n", error.c_str());
        return 1;
    }
    table = &loudness;
    bool ok = renderAll(dir) && describeSfxBank(dir) && describeGameBank(dir);
    for (const Song& song : audiotool::tempoSongs())
        ok = ok && describeTempoBank(dir, song);
    return ok ? 0 : 1;
}
