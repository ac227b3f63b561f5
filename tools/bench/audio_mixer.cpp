// The mixer's cost per second of audio: each iteration mixes one second at 48 kHz, in the
// 512-frame buffers the sound card asks for, with the given number of looping voices playing.
#include "game/app/audio/BankBuilder.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleWriter.h"
#include "game/app/audio/System.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;

// Writes the sample and builds the bank in the temp directory, returning that directory. The
// bank's "name", Bench, must match the file names BM_MixOneSecond loads.
std::string makeBank()
{
    const std::string dir = (std::filesystem::temp_directory_path() / "tilvan-bench-audio").string();
    std::filesystem::create_directories(dir);
    std::vector<float> tone(kRate * 2);
    // One second of stereo: 48000 frames, the same value in both channels. The step of 0.0577
    // radians gives about 441 Hz (0.0577 * 48000 / 2π).
    for (size_t i = 0; i < tone.size() / 2; ++i)
        tone[i * 2] = tone[i * 2 + 1] = 0.05f * static_cast<float>(std::sin(i * 0.0577));
    std::string error;
    audio::SampleWriter::write(dir + "/tone.wav", tone, 2, kRate, audio::SampleWriter::Format::Wav, error);
    audio::BankBuilder::build(R"({"name": "Bench", "events": [
        {"path": "event:/loop", "sample": "tone.wav", "tempo": 120, "loop": true,
         "markers": [{"name": "m", "beat": 1}],
         "parameters": [{"name": "GameFilterPct", "min": 0, "max": 100, "effect": "lowpass"}]}]})",
                              dir, dir, error);
    return dir;
}

// Empty, so the bench adds no callback work of its own to the timing.
void onTimeline(audio::CallbackType, audio::EventInstance, const void*) {}

void BM_MixOneSecond(benchmark::State& state)
{
    // Static because the library calls this function repeatedly; the bank is built once per
    // process, outside the timed loop.
    static const std::string dir = makeBank();
    const int voices = static_cast<int>(state.range(0));
    const bool filtered = state.range(1) != 0;
    auto system = audio::System::create();
    system->setSoftwareFormat(kRate, audio::SpeakerMode::Stereo, 0);
    system->initialize(voices, audio::OutputMode::Offline);
    system->loadBankFile(dir + "/Bench.bank");
    system->loadBankFile(dir + "/Bench.strings.bank");
    audio::EventDescription loop = system->getEvent("event:/loop");
    for (int i = 0; i < voices; ++i) {
        audio::EventInstance instance = loop.createInstance();
        instance.setCallback(&onTimeline, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
        // Set in both cases, so the two 32-voice runs differ only in the value, 0 or 60 on the
        // bank's 0 to 100 range.
        instance.setParameterByName("GameFilterPct", filtered ? 60.0f : 0.0f);
        instance.start();
        // With 32 voices the first is 31 * 997 = 30907 frames ahead of the last.
        system->advance(997);  // voices out of step, as in play
    }
    std::vector<float> buffer(kBuffer * 2);
    for (auto _ : state) {
        // 48000 / 512 is 93.75, so this runs 94 times and mixes 48128 frames.
        for (int done = 0; done < kRate; done += kBuffer)
            system->advance(kBuffer, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()));
}

}  // namespace

// The first two cases show what 31 more voices cost, the last two what the filter setting adds.
BENCHMARK(BM_MixOneSecond)->ArgNames({"voices", "filter"})->Args({1, 0})->Args({32, 0})->Args({32, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
