/*
 * Chooses the resources folder by looking for a marker file in a short list of candidates, then
 * checks that the fonts in it can be read. locate returns both the folder and the list, and
 * notFoundMessage turns that list into text for the player. firstUnreadable is the second step,
 * for a folder already found, and its path feeds unreadableMessage.
 */
#include "game/app/ResourceLocator.h"

#include <filesystem>
#include <fstream>

#include "game/app/LocManager.h"

namespace fs = std::filesystem;

namespace {

// A readable, absolute form of a folder for messages and for the file system's search paths.
std::string tidy(const fs::path& directory)
{
    std::error_code error;
    // Resolves links and ".." as far as the path exists and keeps the rest, so a folder that is
    // not there still gets a readable name.
    fs::path clean = fs::weakly_canonical(fs::absolute(directory, error), error);
    if (error)
        clean = directory.lexically_normal();
    std::string text = clean.string();
    // "/opt/game/" becomes "/opt/game", while the size test keeps the root "/" from becoming
    // empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::vector<std::string> ResourceLocator::candidates(const std::string& programPath)
{
    // Without this an empty path would give candidates relative to the working directory.
    if (programPath.empty())
        return {};
    const fs::path folder = fs::path(programPath).parent_path();
    // Installed: <prefix>/bin/tilvan beside <prefix>/share/tilvan. Built: <build>/game/tilvan
    // beside <build>/resources.
    return {tidy(folder / ".." / "share" / "tilvan"), tidy(folder / ".." / "resources")};
}

bool ResourceLocator::holdsResources(const std::string& directory)
{
    // With an error code a folder that may not be searched counts as having no marker, instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(fs::path(directory) / kMarker, error);
}

ResourceLocator::Result ResourceLocator::locate(const std::string& requested, const std::string& programPath)
{
    Result result;
    // Filled before the search, so after an early hit it may also name folders that were not
    // tested.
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
    // Happens only when no folder was requested and the program path was empty, since a request
    // always puts one entry in the list.
    if (result.looked.empty())
        message += "  (nowhere: the program's own path is unknown)\n";
    message += requested ? "Name the folder of the game's resources with --resources DIR.\n"
                         : "Install the game again, or name the folder of its resources with --resources DIR.\n";
    return message;
}

std::vector<std::string> ResourceLocator::requiredFiles()
{
    std::vector<std::string> files;
    // Bold (style 0) and the five other styles LocManager draws labels in.
    constexpr LocManager::FontStyle kStyles = 6;
    // Styles 0 to 5 give six different files. A higher count alone would only repeat the bold
    // face, which is the answer for unknown styles.
    for (LocManager::FontStyle style = 0; style < kStyles; ++style)
        files.emplace_back(LocManager::fontFileForStyle(style));
    return files;
}

std::string ResourceLocator::firstUnreadable(const std::string& directory)
{
    for (const std::string& name : requiredFiles()) {
        const std::string path = (fs::path(directory) / name).string();
        std::ifstream file(path, std::ios::binary);
        char first = 0;
        // Opening is not proof enough, as a directory can open too; one byte must come out. An
        // empty file therefore counts as unreadable.
        if (!file.read(&first, 1))
            return path;
    }
    return {};
}

std::string ResourceLocator::unreadableMessage(const std::string& path)
{
    std::string message = "the game's resources lack a readable " + fs::path(path).filename().string() +
                          "; looked for it at:\n  " + path + "\n";
    std::error_code error;
    // A link whose target is gone: the install links its label faces to the system's fonts.
    const fs::path target = fs::read_symlink(path, error);
    // Reading the link fails for a plain or absent file, so the extra line appears only for a
    // link, with its target as stored.
    if (!error)
        message += "  a link to " + target.string() + ", which cannot be read\n";
    message += "Install the game again (with the fonts it depends on), or name a complete folder of its "
               "resources with --resources DIR.\n";
    return message;
}
