#include "game/data/GameDataManager.h"
#include "tests/game/data/GameDataFixture.h"
#include "tests/support/EndWithParent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

using SaveKillTest = tilvan::test::GameDataFixture;

// Version n of the documents the child writes; each is larger than the one before.
std::string payloadOf(std::int64_t version)
{
    return std::string(static_cast<size_t>(64 * version), static_cast<char>('a' + version % 26));
}

bool isWrittenVersion(json document)
{
    if (!document.is_object() || !document.contains("version") || !document["version"].is_number_integer())
        return false;
    const std::int64_t version = document["version"];
    return version >= 1 && document["payload"] == payloadOf(version);
}

[[noreturn]] void saveForever(GameDataManager* manager, std::int64_t firstVersion)
{
    for (std::int64_t version = firstVersion;; ++version) {
        manager->localSave["version"] = version;
        manager->localSave["payload"] = payloadOf(version);
        manager->slotSave["version"] = version;
        manager->slotSave["payload"] = payloadOf(version);
        manager->save();
    }
}

// The process is killed at random moments while it saves; whatever moment it dies, the next
// start finds two whole files, the slot file signed, and no temporary files left over.
TEST_F(SaveKillTest, AKilledSaveLeavesWholeSignedFiles)
{
    manager->loadSlotSave();
    std::mt19937 random(20240305);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int rounds = 0;
    std::int64_t firstVersion = 1;
    while (rounds < 25 && std::chrono::steady_clock::now() < deadline) {
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tilvan::test::endWithParent(parent);
            saveForever(manager, firstVersion);
        }
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        firstVersion += 50;
        ++rounds;
        if (!exists("slot0_save.json"))
            continue;  // killed before its first save finished

        SCOPED_TRACE("round " + std::to_string(rounds));
        const json local = json::parse(contentOf("local_save.json"), nullptr, false);
        EXPECT_TRUE(isWrittenVersion(local));
        const json slot = json::parse(contentOf("slot0_save.json"), nullptr, false);
        EXPECT_TRUE(isWrittenVersion(slot));

        restart()->loadSlotSave();
        EXPECT_FALSE(isMarked(manager->slotSave));
        for (const std::string& name : fileNames()) {
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
    EXPECT_GT(rounds, 0);
}

} // namespace
