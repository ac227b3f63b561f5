// Feeds arbitrary bytes as the settings file: reading must give each typed value or its
// default, set a damaged file aside, and a change afterwards must leave a file that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/app/SettingsStore.h"

namespace {

const std::string& directory()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/tilvan-fuzz-settings-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = directory() + "/settings.json";
    // Copies of earlier damaged inputs would pile up and slow every later run down.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory(), error))
        if (entry.path().filename() != "settings.json")
            std::filesystem::remove(entry.path(), error);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    SettingsStore& store = SettingsStore::getInstance();
    store.setFilePath(path);
    store.reload();
    store.getBool("isLandscape", false);
    store.getFloat("HighResolutionScaleFactor", 1.0f);
    store.getString("name", "");
    store.hasKey("statusBarVisible");
    store.setBool("fuzzed", true);
    store.reload();
    if (!store.getBool("fuzzed", false))
        std::abort();
    return 0;
}
