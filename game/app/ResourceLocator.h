#pragma once

#include <string>
#include <vector>

// Finds the folder of the game's resources at start-up, so the program runs wherever it is
// installed: the folder the player named, else the one installed beside the program
// (<prefix>/share/tilvan for <prefix>/bin/tilvan), else the build folder's own resources when
// the program runs from the build.
class ResourceLocator {
public:
    struct Result {
        // Empty when no folder holds the resources.
        std::string directory;
        // Every folder tried, in order, for the message that says where the game looked.
        std::vector<std::string> looked;
    };

    // The file every resources folder has; a folder without it is not one.
    static constexpr const char* kMarker = "en.lproj/localization.json";

    // `requested` is the --resources option, empty when not given; only it is tried then.
    static Result locate(const std::string& requested, const std::string& programPath);
    static std::vector<std::string> candidates(const std::string& programPath);
    static bool holdsResources(const std::string& directory);
    // This process's program file, or empty where the system does not say.
    static std::string runningProgram();
    // What a player reads when nothing was found: where the game looked and what to do.
    static std::string notFoundMessage(const Result& result, bool requested);

    // The label faces every menu is written in: an install whose link to one dangles, or a copy
    // of the resources without one, cannot show a single screen. Names within the folder.
    static std::vector<std::string> requiredFiles();
    // The full path of the first required file in `directory` that cannot be read, else empty.
    static std::string firstUnreadable(const std::string& directory);
    // What a player reads then: which file, where the game looked for it, and what to do.
    static std::string unreadableMessage(const std::string& path);
};
