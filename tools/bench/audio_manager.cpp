// What the sound manager costs the game: reloading the banks on a scene entry (the game's
// "Tilvan" pair and a tempo track's pair, with TilvanSFX each time; from nothing, and again
// with the same files), and one frame's update while 32 voices play in a tempo run, the music's
// beats and markers included.
#include "game/app/AudioManager.h"
#include "game/app/audio/System.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<AudioManager> makeManager()
{
    const auto writable = std::filesystem::temp_directory_path() / "tilvan-bench-audio-manager";
    std::filesystem::create_directories(writable);
    return std::make_unique<AudioManager>(
        AudioManager::Setup{writable.string() + "/", TILVAN_RESOURCES_DIR, audio::OutputMode::Offline});
}

void BM_ReloadBanks(benchmark::State& state)
{
    auto manager = makeManager();
    const bool tempo = state.range(0) != 0;
    manager->setTempoMode(tempo);
    const std::string base = tempo ? "Tandril1" : "Tilvan";
    for (auto _ : state)
        manager->reloadBanks(base);
    state.SetLabel(manager->getGameBankName());
}
BENCHMARK(BM_ReloadBanks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scene entry that keeps the family: the files are the same as at the first load, which is
// left out of the timing, so every reload takes the decoded samples back.
void BM_ReloadUnchangedBanks(benchmark::State& state)
{
    auto manager = makeManager();
    const bool tempo = state.range(0) != 0;
    manager->setTempoMode(tempo);
    const std::string base = tempo ? "Tandril1" : "Tilvan";
    manager->reloadBanks(base);
    for (auto _ : state)
        manager->reloadBanks(base);
    state.SetLabel(manager->getGameBankName());
}
BENCHMARK(BM_ReloadUnchangedBanks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mix itself runs on the sound card's thread; here the frame's own work is timed: taking
// the marker records, the beat clock, releasing held sounds and dropping finished instances.
void BM_UpdateWith32Voices(benchmark::State& state)
{
    auto manager = makeManager();
    manager->setTempoMode(true);
    manager->reloadBanks("Tilvan2");
    manager->playMusic(53);
    const auto frames = static_cast<std::int64_t>(48000 * kDt);
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Keep 32 voices going: the music and kept loops of the progress fills and board sounds.
        while (manager->system().getInstanceCount() < 32)
            manager->playSoundNow(56 + (frame++ % 70), true, -1);
        manager->playSound(61);
        manager->system().advance(frames);
        state.ResumeTiming();
        manager->update(kDt);
    }
}
BENCHMARK(BM_UpdateWith32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
