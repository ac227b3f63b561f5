#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/app/SettingsStore.h"
#include "tests/support/ScratchRoot.h"

namespace tilvan::test {
namespace {

// No test program may read or write the real user's settings, saves, cloud store or browser
// storage, nor share them with another test process: the config and data homes point into the
// process's scratch folder for the whole run, before any test asks for a path in them (the
// browser library reads them once, when it first starts).
class ScratchHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string home = scratchRoot() + "/home";
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ScratchHomeEnvironment);

} // namespace
} // namespace tilvan::test
