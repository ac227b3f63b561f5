// Bank files are outside input: the whole load (archive, bank document, samples), playing every
// event that loaded with its timeline callbacks on, and unloading must hold up against anything.
#include "game/app/audio/Bank.h"
#include "game/app/audio/EventDescription.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/System.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

audio::System& offlineSystem()
{
    static const std::unique_ptr<audio::System> system = [] {
        auto created = audio::System::create();
        created->setSoftwareFormat(48000, audio::SpeakerMode::Stereo, 0);
        created->initialize(32, audio::OutputMode::Offline);
        return created;
    }();
    return *system;
}

// The loader reads files, so each input goes through one of this process's own.
struct ScratchFile {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("fuzz-audio-bank-" + std::to_string(getpid()) + ".bank"))
                                 .string();
    ~ScratchFile() { std::filesystem::remove(path); }
};

const std::string& scratchPath()
{
    static const ScratchFile file;
    return file.path;
}

void ignore(audio::CallbackType, audio::EventInstance, const void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    audio::System& system = offlineSystem();
    audio::Bank bank = system.loadBankFile(scratchPath());
    for (const audio::EventDescription& event : bank.getEventList()) {
        audio::EventInstance instance = event.createInstance();
        instance.setCallback(&ignore, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
        instance.start();
        instance.release();
    }
    system.advance(4096);
    bank.unload();
    system.update();
    return 0;
}
