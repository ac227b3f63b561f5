// Bank and strings documents are outside input: nothing in them may crash the loader.
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string name, error;
    std::vector<std::shared_ptr<audio::EventData>> events;
    if (audio::BankDescription::parseBank(text, name, events, error))
        for (const auto& event : events)
            event->resolve(48000);
    std::map<std::string, std::string> paths;
    audio::BankDescription::parseStrings(text, paths, error);
    return 0;
}
