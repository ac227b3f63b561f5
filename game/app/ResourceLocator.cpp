#include "game/app/ResourceLocator.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A readable, absolute form of a folder for messages and for the file system's search paths.
std::string tidy(const fs::path& directory)
{
    std::error_code error;
    fs::path clean = fs::weakly_canonical(fs::absolute(directory, error), error);
    if (error)
        clean = directory.lexically_normal();
    std::string text = clean.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::vector<std::string> ResourceLocator::candidates(const std::string& programPath)
{
    if (programPath.empty())
        return {};
    const fs::path folder = fs::path(programPath).parent_path();
    // Installed: <prefix>/bin/tilvan beside <prefix>/share/tilvan. Built: <build>/game/tilvan
    // beside <build>/resources.
    return {tidy(folder / ".." / "share" / "tilvan"), tidy(folder / ".." / "resources")};
}

bool ResourceLocator::holdsResources(const std::string& directory)
{
    std::error_code error;
    return fs::is_regular_file(fs::path(directory) / kMarker, error);
}

ResourceLocator::Result ResourceLocator::locate(const std::string& requested, const std::string& programPath)
{
    Result result;
    result.looked = requested.empty() ? candidates(programPath) : std::vector<std::string>{tidy(requested)};
    for (const std::string& directory : result.looked) {
        if (holdsResources(directory)) {
            result.directory = directory;
            break;
        }
    }
    return result;
}

std::string ResourceLocator::runningProgram()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

std::string ResourceLocator::notFoundMessage(const Result& result, bool requested)
{
    std::string message = "the game's resources were not found (a resources folder holds ";
    message += kMarker;
    message += "); looked in:\n";
    for (const std::string& directory : result.looked)
        message += "  " + directory + "\n";
    if (result.looked.empty())
        message += "  (nowhere: the program's own path is unknown)\n";
    message += requested ? "Name the folder of the game's resources with --resources DIR.\n"
                         : "Install the game again, or name the folder of its resources with --resources DIR.\n";
    return message;
}
