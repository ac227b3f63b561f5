/*
 * Checks how ResourceLocator picks the resource folder from a requested path and the program's own
 * path. The table test lays out each case in a fresh scratch folder, calls locate and compares the
 * folder found; when none is found, it passes the same result to notFoundMessage to see that the
 * text names the places tried. A second test gives locate nothing to go on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/app/ResourceLocator.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A folder that holds the game's resources, as far as the locator can tell.
void makeResources(const fs::path& directory)
{
    // Creates the folder itself along with the subfolder; the stream below could not open its file
    // without it.
    fs::create_directories(directory / "en.lproj");
    std::ofstream(directory / ResourceLocator::kMarker) << "{}";
}

struct LocatorCase {
    const char* name;
    // Where the resources are, relative to the scratch folder; empty: nowhere.
    const char* resources;
    // No file is created at this path, so the locator has just the path itself to work from.
    const char* program;
    const char* requested;
    const char* expected;
};

TEST(ResourceLocatorTest, FindsTheResourcesWhereverTheProgramRunsFrom)
{
    const LocatorCase cases[] = {
        {"installed", "usr/share/tilvan", "usr/bin/tilvan", "", "usr/share/tilvan"},
        {"built", "build/resources", "build/game/tilvan", "", "build/resources"},
        {"named on the command line", "elsewhere/res", "usr/bin/tilvan", "elsewhere/res", "elsewhere/res"},
        // A named folder is the only one tried, even when the installed one is there.
        {"named but empty", "usr/share/tilvan", "usr/bin/tilvan", "usr", ""},
        {"nowhere", "", "usr/bin/tilvan", "", ""},
        {"a folder without the marker", "", "opt/bin/tilvan", "", ""},
    };
    for (const LocatorCase& c : cases) {
        tilvan::test::TempDir scratch;
        const fs::path root = scratch.str();
        if (*c.resources != '\0')
            makeResources(root / c.resources);
        // Exists in every case but gets no marker, so opt/bin/tilvan leads to a real share/tilvan
        // folder that must still be turned down.
        fs::create_directories(root / "opt/share/tilvan");
        const std::string requested = *c.requested != '\0' ? (root / c.requested).string() : std::string();
        const ResourceLocator::Result found = ResourceLocator::locate(requested, (root / c.program).string());
        // canonical resolves symbolic links and throws on a missing path, so it runs just for the
        // cases that expect a folder, which makeResources has created by then.
        const std::string expected = *c.expected != '\0' ? fs::canonical(root / c.expected).string() : std::string();
        EXPECT_EQ(found.directory, expected) << c.name;
        EXPECT_FALSE(found.looked.empty()) << c.name;
        if (found.directory.empty()) {
            const std::string message = ResourceLocator::notFoundMessage(found, !requested.empty());
            for (const std::string& looked : found.looked)
                EXPECT_NE(message.find(looked), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find("--resources"), std::string::npos) << message;
        }
    }
}

TEST(ResourceLocatorTest, AnUnknownProgramPathLooksNowhereAndSaysSo)
{
    const ResourceLocator::Result found = ResourceLocator::locate("", "");
    EXPECT_TRUE(found.directory.empty());
    EXPECT_TRUE(found.looked.empty());
    EXPECT_NE(ResourceLocator::notFoundMessage(found, false).find("nowhere"), std::string::npos);
}

} // namespace
