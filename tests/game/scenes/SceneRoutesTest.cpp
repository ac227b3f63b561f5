/*
 * Checks the scene routes by swapping in a table of lambdas for a scope: each lambda records its
 * arguments and returns a marker pointer, so no real scene is built. The fixture diverts the
 * engine's log into a shared list, which lets the tests count the lines a route writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/scenes/SceneRoutes.h"

namespace tilvan::test {
namespace {

std::vector<std::string>& loggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A plain function has no state of its own, hence the static list; the text is copied, so the
// pointer need not outlive the call.
void keepLine(const char* line)
{
    loggedLines().emplace_back(line);
}

class SceneRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test, so it is emptied before the sink goes in.
        loggedLines().clear();
        previousSink = engine::setLogSink(&keepLine);
    }
    void TearDown() override { engine::setLogSink(previousSink); }

    engine::LogSink previousSink = nullptr;
};

// Stands for a built scene: never dereferenced.
engine::Scene* const kFake = reinterpret_cast<engine::Scene*>(0x1000);

TEST_F(SceneRoutesTest, SubstitutedRoutesReceiveTheirArgumentsAndAreRestoredAfterwards)
{
    // Declared outside the block because the lambdas hold it by reference and it is read after the
    // substitutions end.
    std::vector<std::string> calls;
    {
        SceneRoutes::Table table;
        table.menu = [&](bool fromLaunch, bool showLogos) {
            calls.push_back("menu " + std::to_string(fromLaunch) + std::to_string(showLogos));
            return kFake;
        };
        table.ventureSelect = [&](int episode, int pack, GameMode mode) {
            calls.push_back("select " + std::to_string(episode) + std::to_string(pack) +
                            std::to_string(static_cast<int>(mode)));
            return kFake;
        };
        table.classicGame = [&](GameMode mode, const nlohmann::json& settings) {
            calls.push_back("board " + std::to_string(static_cast<int>(mode)) + " " + settings.dump());
            return kFake;
        };
        SceneRoutes::Substitution substitution(std::move(table));
        EXPECT_EQ(SceneRoutes::menu(true, false), kFake);
        EXPECT_EQ(SceneRoutes::ventureSelect(0, 1, GameMode::tempo), kFake);
        EXPECT_EQ(SceneRoutes::classicGame(GameMode::casual, nlohmann::json{{"rank", 4}}), kFake);
        {
            // Only menu is filled in here, so ventureSelect still reaches the outer table.
            SceneRoutes::Table inner;
            inner.menu = [&](bool, bool) {
                calls.push_back("inner menu");
                return kFake;
            };
            SceneRoutes::Substitution nested(std::move(inner));
            SceneRoutes::menu(false, false);
            SceneRoutes::ventureSelect(0, 0, GameMode::classic);
        }
        SceneRoutes::menu(false, true);
    }
    // Bools print as 1 or 0, so menu(true, false) gives "menu 10"; "select 017" is episode 0, pack
    // 1, mode 7. The last "menu 01" shows the outer table back in force.
    EXPECT_EQ(calls, (std::vector<std::string>{"menu 10", "select 017", "board 3 {\"rank\":4}", "inner menu",
                                               "select 000", "menu 01"}));
    EXPECT_TRUE(loggedLines().empty());
}

TEST_F(SceneRoutesTest, AMissingDestinationLogsOneLineAndKeepsTheRunningScene)
{
    SceneRoutes::Table table;
    table.tutorial = [](int, bool) { return static_cast<engine::Scene*>(nullptr); };
    SceneRoutes::Substitution substitution(std::move(table));

    EXPECT_EQ(SceneRoutes::tutorial(0, false), nullptr);
    ASSERT_EQ(loggedLines().size(), 1u);
    EXPECT_NE(loggedLines()[0].find("tutorial"), std::string::npos) << loggedLines()[0];
    // A null scene is refused without adding a second line to the log.
    EXPECT_FALSE(SceneRoutes::replaceWith(nullptr));
    EXPECT_EQ(loggedLines().size(), 1u);
}

} // namespace
} // namespace tilvan::test
