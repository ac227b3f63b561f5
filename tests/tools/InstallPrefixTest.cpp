#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/ScratchRoot.h"
#include "tests/support/TempDir.h"

namespace {

// The line of `make -n TARGET` that runs the given script, as make would run it.
std::string plannedLine(const std::string& target, const std::string& variables, const std::string& script)
{
    const std::string command = "make -s -n -C " + std::string(TILVAN_SOURCE_DIR) + " " + target + " " + variables +
                                " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got = 0; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(script) != std::string::npos)
            return line;
    }
    return "no line runs " + script + " in:\n" + output;
}

// A new account has no ~/.local: the install makes it, so whether it needs sudo is read from
// the nearest folder above that exists. A ~ the shell left alone is the home folder.
TEST(InstallPrefix, SudoOnlyWhereTheNearestExistingFolderIsNotTheInstallersToWrite)
{
    tilvan::test::TempDir dir;
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home);
    struct Case {
        std::string variables;
        std::string prefix;
        bool sudo;
    };
    std::vector<Case> cases = {
        {"PREFIX=" + (home / ".local").string(), (home / ".local").string(), false},
        {"PREFIX=" + (home / "new/deeper/.local").string(), (home / "new/deeper/.local").string(), false},
        {"HOME=" + home.string() + " PREFIX='~/.local'", (home / ".local").string(), false},
    };
    // Root writes anywhere, so a folder only root may write shows nothing when root runs this.
    if (::geteuid() != 0) {
        const std::filesystem::path locked = dir / "locked";
        std::filesystem::create_directories(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({"PREFIX=" + (locked / "new").string(), (locked / "new").string(), true});
    }
    for (const Case& c : cases) {
        for (const auto& [target, script] : {std::pair{"install", "tools/install-game.sh"},
                                             std::pair{"uninstall", "tools/uninstall-game.sh"}}) {
            SCOPED_TRACE(std::string(target) + " " + c.variables);
            const std::string line = plannedLine(target, c.variables, script);
            EXPECT_EQ(line.rfind("sudo ", 0) == 0, c.sudo) << line;
            EXPECT_NE(line.find(std::string(script) + " ") , std::string::npos) << line;
            EXPECT_NE(line.find(" " + c.prefix + " "), std::string::npos) << line;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(home / ".local")) << "make -n made the prefix";
}

// An install through sudo (to /usr/local) leaves CMake's list of what it installed in the build
// folder, owned by root. A later install as the player into ~/.local must still go through and
// keep its record, so that the player's uninstall removes it all, and the folders it made with it.
TEST(InstallPrefix, AnInstallAsThePlayerAfterOneThroughSudoCanBeUndone)
{
    tilvan::test::TempDir dir;
    const std::string build = dir / "build";
    const std::string home = dir / "home";
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(home);
    // Stands in for `cmake --install BUILD --prefix PREFIX`: one file, and the list naming it,
    // which it cannot write when the list there is not the player's.
    const std::string cmake = dir / "cmake";
    std::ofstream(cmake) << "#!/bin/sh\nmkdir -p \"$4/bin\" && echo game > \"$4/bin/tilvan\" &&\n"
                            "printf '%s\\n' \"$4/bin/tilvan\" > \"$2/install_manifest.txt\"\n";
    const std::string rootsList = build + "/install_manifest.txt";
    std::ofstream(rootsList) << "/usr/local/bin/tilvan\n";
    std::filesystem::permissions(cmake, std::filesystem::perms::all);
    std::filesystem::permissions(rootsList, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    std::string player;
    if (::geteuid() == 0) {
        // Root writes anywhere: the player is another account, which owns its build and home.
        const auto enter = std::filesystem::perms::group_exec | std::filesystem::perms::others_exec;
        std::filesystem::permissions(tilvan::test::scratchRoot(), enter, std::filesystem::perm_options::add);
        std::filesystem::permissions(dir.str(), enter, std::filesystem::perm_options::add);
        ASSERT_EQ(std::system(("chown 65534:65534 " + build + " " + home).c_str()), 0);
        player = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string tools = std::string(TILVAN_SOURCE_DIR) + "/tools/";
    const std::string prefix = home + "/.local";
    ASSERT_EQ(std::system((player + "env CMAKE=" + cmake + " sh " + tools + "install-game.sh " + build + " " + prefix +
                           " >/dev/null").c_str()),
              0);
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/doc/tilvan/install_manifest.txt"));
    ASSERT_EQ(std::system((player + "sh " + tools + "uninstall-game.sh " + prefix + " >/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(prefix)) << "the install made it, and it is left empty";
}

// Every folder and file under a folder, relative to it.
std::set<std::string> treeOf(const std::string& root)
{
    std::set<std::string> tree;
    if (!std::filesystem::exists(root))
        return tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        tree.insert(std::filesystem::relative(entry.path(), root).string());
    return tree;
}

// Most installs go into a prefix that is there already (/usr/local, a desktop account's ~/.local)
// and holds the player's own things. The uninstall leaves the prefix exactly as it was before the
// install: every folder the install made is gone, every folder and file it found stays.
TEST(InstallPrefix, AnUninstallTakesAwayEveryFolderTheInstallMadeAndNothingItFound)
{
    struct Case {
        std::string what;
        std::vector<std::string> foundFiles;  // under the prefix before the install; none: no prefix
    };
    const std::vector<Case> cases = {
        {"a new prefix", {}},
        {"an empty prefix", {"."}},
        {"a prefix with the player's things, some in the install's folders",
         {"share/applications/other.desktop", "share/icons/hicolor/48x48/apps/other.png", "bin/other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tilvan::test::TempDir dir;
        const std::string build = dir / "build";
        const std::string prefix = dir / "home/.local";
        std::filesystem::create_directories(build);
        for (const std::string& file : c.foundFiles) {
            std::filesystem::create_directories(std::filesystem::path(prefix + "/" + file).parent_path());
            if (file != ".")
                std::ofstream(prefix + "/" + file) << "the player's";
        }
        const std::set<std::string> before = treeOf(prefix);
        // Stands in for `cmake --install BUILD --prefix PREFIX`: files in folders five deep, as the
        // icons are, and the list naming them.
        const std::string cmake = dir / "cmake";
        std::ofstream(cmake) << "#!/bin/sh\nset -e\n"
                                "for f in bin/tilvan share/tilvan/a/b.png share/icons/hicolor/48x48/apps/t.png "
                                "share/icons/hicolor/symbolic/apps/t.svg share/man/man6/tilvan.6.gz; do\n"
                                "  mkdir -p \"$(dirname \"$4/$f\")\" && echo x > \"$4/$f\" && echo \"$4/$f\"\n"
                                "done > \"$2/install_manifest.txt\"\n";
        std::filesystem::permissions(cmake, std::filesystem::perms::owner_all);
        const std::string tools = std::string(TILVAN_SOURCE_DIR) + "/tools/";
        ASSERT_EQ(std::system(("env CMAKE=" + cmake + " sh " + tools + "install-game.sh " + build + " " + prefix +
                               " >/dev/null").c_str()),
                  0);
        ASSERT_TRUE(std::filesystem::exists(prefix + "/share/icons/hicolor/symbolic/apps/t.svg"));
        // Installed twice, as an upgrade does: the second install keeps the first one's folders.
        ASSERT_EQ(std::system(("env CMAKE=" + cmake + " sh " + tools + "install-game.sh " + build + " " + prefix +
                               " >/dev/null").c_str()),
                  0);
        ASSERT_EQ(std::system(("sh " + tools + "uninstall-game.sh " + prefix + " >/dev/null").c_str()), 0);
        EXPECT_EQ(treeOf(prefix), before);
        EXPECT_EQ(std::filesystem::exists(prefix), !c.foundFiles.empty());
    }
}

}  // namespace
