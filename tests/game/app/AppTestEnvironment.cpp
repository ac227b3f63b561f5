#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/app/SettingsStore.h"
#include "tests/support/ScratchRoot.h"

namespace {

// No test of this program may read or write the real user's settings or saves: the config and
// data homes point into the scratch folder for the whole run.
class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string home = tilvan::test::scratchRoot() + "/app-home";
        std::filesystem::create_directories(home);
        _home = home;
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_home, ignored);
    }

private:
    std::string _home;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace
