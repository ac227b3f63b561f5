/*
 * Exercises the SettingsStore singleton against real files in a scratch folder. The fixture points
 * the store at a file there, and restart makes it forget what it holds, so that later getters show
 * what reached the disk. The tests cover typed values, the files left after a write, recovery from
 * damaged content, the default path and switching between files. Because the store is shared by
 * the whole process, each test has to leave it on its default path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/app/SettingsStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace {

using tilvan::test::readFileBytes;

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk when the function returns. It does not create missing folders.
    std::ofstream(path, std::ios::binary) << bytes;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.setFilePath(dir / "config/tilvan/settings.json"); }
    // Runs before dir is destroyed, so the singleton does not keep a path into this test's scratch
    // folder.
    void TearDown() override { store.setFilePath(SettingsStore::defaultFilePath()); }

    // What a new process would see: the same file read afresh.
    void restart() { store.reload(); }

    tilvan::test::TempDir dir;
    SettingsStore& store = SettingsStore::getInstance();
};

TEST_F(SettingsStoreTest, TypedValuesSurviveANewProcessAndWrongTypesGiveTheDefault)
{
    EXPECT_FALSE(store.hasKey("isLandscape"));
    EXPECT_TRUE(store.getBool("isLandscape", true));
    store.setBool("isLandscape", true);
    store.setFloat("LowResolutionScaleFactor", 2.0f);
    store.setString("name", "Zo\xC3\xAB");
    restart();
    EXPECT_TRUE(store.getBool("isLandscape"));
    EXPECT_FLOAT_EQ(store.getFloat("LowResolutionScaleFactor"), 2.0f);
    EXPECT_EQ(store.getString("name"), "Zo\xC3\xAB");
    // A key of another type answers with the caller's default, never a conversion.
    EXPECT_TRUE(store.getBool("name", true));
    // The default is 7 because a converted true would give 1, which would show up here.
    EXPECT_FLOAT_EQ(store.getFloat("isLandscape", 7.0f), 7.0f);
    EXPECT_EQ(store.getString("LowResolutionScaleFactor", "none"), "none");

    store.removeKey("isLandscape");
    restart();
    EXPECT_FALSE(store.hasKey("isLandscape"));
    EXPECT_TRUE(store.hasKey("name"));
}

TEST_F(SettingsStoreTest, EverySetLeavesAWholeFileAndNoTemporaryBehind)
{
    store.setBool("a", true);
    store.setBool("b", false);
    std::string text = readFileBytes(store.getFilePath());
    EXPECT_NE(text.find("\"a\": true"), std::string::npos);
    EXPECT_NE(text.find("\"b\": false"), std::string::npos);
    // Counts regular files in the settings folder: a temporary left by either write would make it
    // 2.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "config/tilvan"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, DamagedFileIsCopiedAsideOnceAndDefaultsApply)
{
    const std::string path = store.getFilePath();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Nothing has been stored yet, so the folder may not exist, and writeFile needs it.
    std::filesystem::create_directories(folder);
    // The copies beside the settings file, by their content.
    auto copies = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("settings.json.unreadable-", 0) == 0)
                found.push_back(readFileBytes(entry.path().string()));
        return found;
    };
    // Three kinds of damage: JSON cut off in the middle, valid JSON whose top level is an array
    // instead of an object, and bytes that are not UTF-8 text.
    for (const std::string damaged : {"{\"isLandscape\": tru", "[true]", "\xFF\xFE garbage"}) {
        // Removes the copy left by the previous round, so that the comparison below sees this
        // round's copy alone.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path() != path)
                std::filesystem::remove(entry.path());
        writeFile(path, damaged);
        restart();
        // Capture starts after restart because the file is expected to be read, and the warning
        // printed, at the first getter and not during reload.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.getBool("isLandscape", false)) << damaged;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be read"), std::string::npos);
        EXPECT_EQ(copies(), std::vector<std::string>{damaged});
        // Reading the same damage again keeps the one copy.
        restart();
        // Any lookup will do here; it makes the store read the damaged file a second time.
        store.hasKey("x");
        EXPECT_EQ(copies().size(), 1u);
    }
    // The first change replaces the damaged file with a good one.
    store.setBool("isLandscape", true);
    restart();
    EXPECT_TRUE(store.getBool("isLandscape"));
    // The copy from the last round is still there, and replacing the damaged file added no other.
    EXPECT_EQ(copies(), std::vector<std::string>{"\xFF\xFE garbage"});
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv returned; afterwards saved serves just
    // to tell unset from set.
    std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsStore::defaultFilePath(), "/somewhere/config/tilvan/settings.json");
    // A relative value is ignored, as an unset one is.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // Searches for the ending alone, since the part before it depends on the user's home folder.
    EXPECT_NE(SettingsStore::defaultFilePath().find("/.config/tilvan/settings.json"), std::string::npos);
    if (saved != nullptr)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Each path keeps its own values: a key set in the first file is absent from the second and is
// there again after switching back.
TEST_F(SettingsStoreTest, ChangingThePathReadsTheOtherFile)
{
    store.setBool("here", true);
    store.setFilePath(dir / "other/settings.json");
    EXPECT_FALSE(store.hasKey("here"));
    store.setFilePath(dir / "config/tilvan/settings.json");
    EXPECT_TRUE(store.getBool("here"));
}

} // namespace
