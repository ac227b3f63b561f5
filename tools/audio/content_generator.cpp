// Generates the game's own sounds and music, and the bank descriptions that use them:
//   audio_content_generator <folder>
// The music and most effects are notes of our own (Songs.cpp, Effects.cpp) played through
// FluidSynth with the General MIDI sound font; the rest is synthesised from fixed numbers and a
// fixed noise seed. The descriptions go to <folder>/<bank>.json, ready for audio_bank_builder.
// Every run writes the same bytes.
#include "Effects.h"
#include "MidiRenderer.h"
#include "Songs.h"

#include "game/app/SoundIds.h"
#include "game/app/audio/SampleWriter.h"
#include "tools/HelpOption.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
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
// Peaks before encoding. The music and both of its layers together stay under -1 dBFS with room
// for the encoder, which can overshoot a little.
constexpr float kMusicPeak = 0.5f;
constexpr float kLayerPeak = 0.16f;
constexpr float kLoopPeak = 0.45f;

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

bool write(const std::string& dir, const std::string& file, std::vector<float> samples, int channels,
           double quality, Failure& failure)
{
    std::string error;
    if (!audio::SampleWriter::write(dir + "/" + file, samples, channels, kRate, Format::OggVorbis, error, quality)) {
        failure.set(error);
        return false;
    }
    return true;
}

std::string effectFile(int id, const Song* tuned)
{
    const std::string name = sound::eventName(id);
    return tuned ? tuned->bank + "-" + name + ".ogg" : name + ".ogg";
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
        write(dir, effectFile(id, nullptr), std::move(sound.mono), 1, kEffectQuality, failure);
    }
}

void renderTuned(audiotool::MidiRenderer& renderer, const Song& song, const std::string& dir, Failure& failure)
{
    for (int id = 30; id <= 46; ++id) {
        audiotool::EffectSound sound = audiotool::makeEffect(id, song, renderer);
        write(dir, effectFile(id, &song), std::move(sound.mono), 1, kEffectQuality, failure);
    }
    const auto variants = audiotool::sequenceVariants(song, renderer);
    for (std::size_t i = 1; i < variants.size(); ++i)
        write(dir, song.bank + "-sequence-" + std::to_string(i) + ".ogg", variants[i], 1, kEffectQuality, failure);
}

void renderMusic(audiotool::MidiRenderer& renderer, const Song& song, int bars, const std::string& dir,
                 Failure& failure)
{
    const auto channels = audiotool::songChannels(song);
    std::vector<float> music = renderer.render(channels, audiotool::arrangeSong(song, bars),
                                               bars * audiotool::barSeconds(song));
    audiotool::finish(music, 2, kMusicPeak, true);
    write(dir, musicFile(song), std::move(music), 2, kMusicQuality, failure);

    const double cycle = 8 * audiotool::barSeconds(song);
    std::vector<float> arp = renderer.render(channels, audiotool::arpeggioLayer(song), cycle);
    audiotool::finish(arp, 2, kLayerPeak, false);
    write(dir, song.bank + "-level2.ogg", std::move(arp), 2, kMusicQuality, failure);
    std::vector<float> percussion = renderer.render(channels, audiotool::percussionLayer(song), cycle);
    audiotool::finish(percussion, 2, kLayerPeak, false);
    write(dir, song.bank + "-level3.ogg", std::move(percussion), 2, kMusicQuality, failure);

    std::vector<float> groove = renderer.render(channels, audiotool::dropGroove(song), 2 * audiotool::barSeconds(song));
    audiotool::finish(groove, 2, kLoopPeak, false);
    write(dir, song.bank + "-loop-drop.ogg", std::move(groove), 2, kMusicQuality, failure);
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
    if (id == 109 || id == 112)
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
    static const char* const kUsage = "usage: audio_content_generator <folder>\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = renderAll(dir) && describeSfxBank(dir) && describeGameBank(dir);
    for (const Song& song : audiotool::tempoSongs())
        ok = ok && describeTempoBank(dir, song);
    return ok ? 0 : 1;
}
