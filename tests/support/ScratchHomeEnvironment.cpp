#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/app/SettingsStore.h"
#include "tests/support/ScratchRoot.h"

namespace tilvan::test {
namespace {

// No test program may read or write the real user's settings, saves, cloud store or browser
// storage, nor share them with another test process: the config and data homes point into the
// process's scratch folder for the whole run, before any test asks for a path in them (the
// browser library reads them once, when it first starts).
// The runtime folder too: the sound server's client library keeps its sockets there, and
// without one it makes a folder of its own under /tmp on every start and never removes it. A
// test's sound so never reaches the user's sound server either.
class ScratchHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string home = scratchRoot() + "/home";
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        const std::string runtime = home + "/runtime";
        std::error_code error;
        std::filesystem::create_directories(runtime, error);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ScratchHomeEnvironment);

} // namespace
} // namespace tilvan::test
