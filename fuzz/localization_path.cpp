// Language codes as a slot document or the environment may carry them: any bytes as the code
// of getLocalizationPath and setLanguage, and as the locale variables. A path must always be a
// shipped folder's texts file under the resources, and a code that is not shipped must leave
// the language as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/platform/FileUtils.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LocManager.h"

namespace {

// Every shipped folder with its texts file, in a resources folder of this process's own.
const std::string& resources()
{
    static const std::string root = [] {
        char pattern[] = "/tmp/tilvan-fuzz-loc-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        static const std::string folder = made != nullptr ? made : "/tmp/tilvan-fuzz-loc";
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        const std::string path = folder + "/res/";
        for (const std::string& code : IOSUtilities::getLocalizations()) {
            std::filesystem::create_directories(path + code + ".lproj");
            std::ofstream(path + code + ".lproj/localization.json") << "{\"folder\": \"" << code << "\"}";
        }
        engine::FileUtils::setDefaultResourceRootPath(path);
        engine::FileUtils::destroyInstance();
        return path;
    }();
    return root;
}

bool isShipped(const std::string& code)
{
    for (const std::string& shipped : IOSUtilities::getLocalizations())
        if (shipped == code)
            return true;
    return false;
}

// "" or exactly <resources><shipped code>.lproj/localization.json.
bool isShippedPath(const std::string& path)
{
    const std::string suffix = ".lproj/localization.json";
    if (path.empty())
        return true;
    if (path.rfind(resources(), 0) != 0 || path.size() < resources().size() + suffix.size() ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return isShipped(path.substr(resources().size(), path.size() - resources().size() - suffix.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resources();
    const std::string code(reinterpret_cast<const char*>(data), size);
    const std::string path = IOSUtilities::getLocalizationPath(code);
    if (!isShippedPath(path) || (!code.empty() && !isShipped(code) && !path.empty()))
        std::abort();

    static LocManager manager;
    manager.setLanguage("de");
    manager.setLanguage(code);
    const std::string expected = code.empty() ? std::string() : isShipped(code) ? code : "de";
    if (!expected.empty() && (manager.getLanguage() != expected || manager.getText("folder") != expected))
        std::abort();

    // The environment cannot hold a NUL; whatever it names, the system's choice is a shipped folder.
    const std::string variable = code.substr(0, code.find('\0'));
    ::setenv("LANGUAGE", variable.c_str(), 1);
    const std::string systemPath = IOSUtilities::getLocalizationPath("");
    ::unsetenv("LANGUAGE");
    if (systemPath.empty() || !isShippedPath(systemPath))
        std::abort();
    return 0;
}
