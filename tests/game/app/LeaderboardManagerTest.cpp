// Leaderboards and achievements through LeaderboardManager on the local Game Center, with the
// completions run by the test as the main loop would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "game/app/GameCenterObject.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/support/MainThreadQueue.h"

namespace tilvan::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kPrefix = "com.kelvor.tilvan.";

// Nothing the service answers reaches the manager until a test runs the queue, so each test
// decides when completions happen and can look at the state before and after. A load gives three
// answers, one for each scope, and an achievement report gives one.
class LeaderboardManagerTest : public ::testing::Test, public GameCenterFixture {
protected:
    // Runs the completions of `count` answers; fails when fewer arrive.
    void answer(int count) { ASSERT_EQ(queue.runPosted(count), count); }

    // Dates a score by moving the clock for the submission only; later loads count from kNow
    // again. A submitted score queues no answer, so the counts passed to answer() leave it out.
    void postClassic(int value, std::int64_t at)
    {
        now = at;
        manager->submitModeScore(0, TempoTrackType::vesk1, value);
        now = kNow;
    }

    // Made first: the director points the log at its console when it is made, and the banner
    // of a completed achievement asks it for the running scene.
    engine::Director* director = engine::Director::getInstance();
    MainThreadQueue queue;
    LogLines log;
};

TEST_F(LeaderboardManagerTest, ModesAndTracksMapToTheirLeaderboards)
{
    // Mode 0 gives the classic board whatever the track is, and mode 7 is the one that looks at
    // the track. An empty identifier means that the pair has no leaderboard.
    const struct {
        int mode;
        int track;
        std::string identifier;
    } cases[] = {
        {0, 5, kPrefix + "classicHighScore"},      {0, 0, kPrefix + "classicHighScore"},
        {3, 0, kPrefix + "casualDaily"},           {7, 0, kPrefix + "tempoInfiniteVesk1"},
        {7, 1, kPrefix + "tempoInfiniteVesk2"},    {7, 3, kPrefix + "tempoInfiniteTandril2"},
        {7, 5, kPrefix + "tempoInfiniteVesk3"},    {7, 2, ""},
        {7, 4, ""},                                {7, 9, ""},
        {4, 0, ""},                                {5, 0, ""},
    };
    for (const auto& c : cases) {
        // Tracks are listed as plain numbers so that 9, which has no leaderboard either, can be
        // passed as well.
        const auto track = static_cast<TempoTrackType>(c.track);
        EXPECT_EQ(LeaderboardManager::getLeaderboardId(c.mode, track), c.identifier) << c.mode << ", " << c.track;
        // The tempo lookup takes a track without a mode, so its result can be compared only in the
        // rows of mode 7.
        if (c.mode == 7) {
            EXPECT_EQ(LeaderboardManager::getTempoLeaderboardId(track), c.identifier) << c.track;
        }
    }
}

TEST_F(LeaderboardManagerTest, ShippedConfigurationRegistersEveryNameBehindThePrefix)
{
    const GameCenterConfiguration configuration = shippedConfiguration();
    EXPECT_EQ(configuration.getPrefix(), LeaderboardManager::kIdentifierPrefix);
    for (const char* name : {"classicHighScore", "tempoHighScore", "freeplayDaily", "casualDaily", "tempoInfiniteVesk1",
                             "tempoInfiniteVesk2", "tempoInfiniteTandril2", "tempoInfiniteVesk3"})
        EXPECT_NE(configuration.findLeaderboard(kPrefix + name), nullptr) << name;
    for (const char* name : {"mysteryMatch", "completeTutorial", "arcadeFTUX", "clearWholeBoard", "undoMysteryMatch",
                             "bronzeI", "bronzeII", "bronzeIII", "silverI", "silverII", "silverIII", "goldI",
                             "completeVesk1Finite", "completeVesk2Finite", "completeTandril1Finite",
                             "completeTandril2Finite", "completeQuillon1Finite", "completeVesk3Finite",
                             "completeAnyZenTrack"})
        EXPECT_NE(configuration.findAchievement(kPrefix + name), nullptr) << name;
    // The loops above prove that each listed name is present; the sizes prove that there is
    // nothing else. A new entry in the shipped configuration needs its name in the list above and
    // a higher count here.
    EXPECT_EQ(configuration.getLeaderboards().size(), 8u);
    EXPECT_EQ(configuration.getAchievements().size(), 19u);
    for (const auto* list : {&configuration.getLeaderboards(), &configuration.getAchievements()})
        for (const auto& entry : *list)
            EXPECT_FALSE(entry.title.empty()) << entry.identifier;
    // An empty identifier finds nothing, and a leaderboard's identifier is not found among the
    // achievements: the two lists are searched separately.
    EXPECT_EQ(configuration.findLeaderboard(""), nullptr);
    EXPECT_EQ(configuration.findAchievement(kPrefix + "classicHighScore"), nullptr);
}

TEST_F(LeaderboardManagerTest, BrokenConfigurationsAreRefusedWhole)
{
    // In order: no JSON at all, a root that is not an object, no prefix, leaderboards that are not
    // an array, an empty name, a missing title, and the same achievement name twice.
    const char* const broken[] = {
        "",
        "[]",
        R"({"leaderboards": [], "achievements": []})",
        R"({"prefix": "p.", "leaderboards": {}, "achievements": []})",
        R"({"prefix": "p.", "leaderboards": [{"name": "", "title": "x"}], "achievements": []})",
        R"({"prefix": "p.", "leaderboards": [{"name": "a"}], "achievements": []})",
        R"({"prefix": "p.", "leaderboards": [], "achievements": [{"name": "a", "title": "A"}, {"name": "a", "title": "B"}]})",
    };
    for (const char* text : broken) {
        GameCenterConfiguration configuration;
        std::string error;
        // Each case starts from a valid configuration holding k.b, so the check after the refused
        // text can tell whether the old entries were kept or lost.
        ASSERT_TRUE(configuration.parse(R"({"prefix": "k.", "leaderboards": [{"name": "b", "title": "B"}], "achievements": []})",
                                        error));
        EXPECT_FALSE(configuration.parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_NE(configuration.findLeaderboard("k.b"), nullptr) << "a refused file keeps what was there: " << text;
    }
}

// The player: 500 today, 300 three days ago, 800 ten days ago; another player 600 today.
TEST_F(LeaderboardManagerTest, ThreeScopesGiveBestValuesAndRanks)
{
    postClassic(500, kNow - 60);
    postClassic(300, kNow - 3 * kDay);
    postClassic(800, kNow - 10 * kDay);
    service->insertScore(kPrefix + "classicHighScore", "rival", 600, kNow - 60);

    // The load only asks; the flag and the values change when its three answers are run.
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    EXPECT_FALSE(manager->hasUpdated());
    answer(3);
    EXPECT_TRUE(manager->hasUpdated());
    // The values are read with another track than the one loaded, which makes no difference in
    // mode 0.
    const TempoTrackType any = TempoTrackType::vesk3;
    // Over all time the player's 800 beats the rival's 600, rank 1. The week leaves out the 800 of
    // ten days ago, so 500 counts and the rival is ahead, rank 2; the same holds for today, where
    // 300 is out as well.
    EXPECT_EQ(manager->getLeaderboardValue(0, any), 800);
    EXPECT_EQ(manager->getGlobalRanking(0, any), 1);
    EXPECT_EQ(manager->getWeeklyValue(0, any), 500);
    EXPECT_EQ(manager->getWeeklyRanking(0, any), 2);
    EXPECT_EQ(manager->getDailyValue(0, any), 500);
    EXPECT_EQ(manager->getDailyRanking(0, any), 2);
    manager->resetHasUpdated();
    EXPECT_FALSE(manager->hasUpdated());

    // A tie shares the rank; a day later "today" holds nothing of the player.
    service->insertScore(kPrefix + "classicHighScore", "twin", 800, kNow - 20 * kDay);
    // The newest scores were posted at kNow - 60, so they are now a day and two minutes old and
    // fall out of the daily scope.
    now = kNow + kDay + 60;
    manager->fetchLeaderboard(0, any);
    answer(3);
    EXPECT_EQ(manager->getGlobalRanking(0, any), 1);
    EXPECT_EQ(manager->getDailyValue(0, any), 0);
    // Rank 0 stands for no score in the scope; ranks of real scores start at 1.
    EXPECT_EQ(manager->getDailyRanking(0, any), 0);
    EXPECT_TRUE(manager->hasUpdated());
}

TEST_F(LeaderboardManagerTest, OneSetOfValuesServesEveryLeaderboard)
{
    postClassic(900, kNow);
    manager->submitModeScore(3, TempoTrackType::vesk1, 42);
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    ASSERT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 900);
    manager->fetchLeaderboard(3, TempoTrackType::vesk1);
    answer(3);
    // Mode 0 is asked for, yet 42 is the casual score: the getters give what the last successful
    // load brought, whatever mode they are passed. A caller has to read the values before another
    // leaderboard is loaded.
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 42);
    EXPECT_EQ(manager->getDailyValue(0, TempoTrackType::vesk1), 42);
    EXPECT_EQ(manager->getGlobalRanking(0, TempoTrackType::vesk1), 1);
}

// Tracks 2 and 4 have no leaderboard: their reports and loads fail in the service, and a failed
// load changes nothing.
TEST_F(LeaderboardManagerTest, UnknownLeaderboardsFailAndChangeNothing)
{
    // This 700 goes to a track without a leaderboard and must not turn up in any value below.
    // Neither submission queues an answer, so the three answers run next are those of the load.
    manager->submitTrackScore(TempoTrackType::tandril1, 700);
    manager->submitTrackScore(TempoTrackType::vesk2, 70);
    manager->fetchLeaderboard(7, TempoTrackType::vesk2);
    answer(3);
    // The successful load raised the flag; it has to be lowered here, or the check after the
    // failing loads would see the old one.
    manager->resetHasUpdated();

    manager->fetchLeaderboard(7, TempoTrackType::tandril1);
    manager->fetchLeaderboard(4, TempoTrackType::vesk1);
    // A failed load still answers once for each scope, so two of them give six answers.
    answer(6);
    EXPECT_FALSE(manager->hasUpdated());
    // 70 is the vesk2 score loaded earlier, still in place after the failures although tandril1 is
    // asked for.
    EXPECT_EQ(manager->getLeaderboardValue(7, TempoTrackType::tandril1), 70);
    EXPECT_EQ(manager->getGlobalRanking(7, TempoTrackType::tandril1), 1);
}

TEST_F(LeaderboardManagerTest, SignInInstallsOneHandlerThatAnswersLater)
{
    manager->authenticatePlayer(true);
    manager->authenticatePlayer(true);
    EXPECT_FALSE(manager->hasAuthenticated()) << "the handler runs on a later frame";
    EXPECT_EQ(queue.runPosted(1), 1);
    // Proving that nothing comes takes a wait: a second handler would have 300 ms to post its
    // answer.
    EXPECT_EQ(queue.runPosted(1, 300ms), 0) << "one handler answers";
    EXPECT_TRUE(manager->hasAuthenticated());
    EXPECT_TRUE(manager->isAuthenticated());
    // Lowers the flag that reports a finished sign-in.
    manager->resetHasAuthenticated();
    EXPECT_FALSE(manager->hasAuthenticated());
}

TEST_F(LeaderboardManagerTest, AchievementsAreStoredLoggedAndReset)
{
    manager->reportAchievement("clearWholeBoard", 100, true);
    answer(1);
    // The caller gives the bare name; it is stored under the full identifier with the prefix in
    // front.
    EXPECT_EQ(storedAchievements(), (std::vector<std::pair<std::string, double>>{{kPrefix + "clearWholeBoard", 100.0}}));
    // Taking the log also empties it, so each check sees only the lines written since the one
    // before.
    EXPECT_EQ(log.take(), Lines{"Achievement reported successfully"});

    manager->reportAchievement("noSuchAchievement", 100, true);
    // An empty name is no special case: it fails with the same message as an unknown one, and
    // still answers.
    manager->reportAchievement("", 100, true);
    answer(2);
    const Lines failed = log.take();
    ASSERT_EQ(failed.size(), 2u);
    for (const std::string& line : failed)
        EXPECT_EQ(line, "Error reporting achievement: The requested achievement could not be found.");

    manager->resetAchievements();
    answer(1);
    EXPECT_EQ(log.take(), Lines{"Achivos reset!"});
    EXPECT_TRUE(storedAchievements().empty());

    manager->testFirstAchievement();
    // This one call reports two achievements, hence two answers.
    answer(2);
    EXPECT_EQ(storedAchievements(), (std::vector<std::pair<std::string, double>>{{kPrefix + "arcadeFTUX", 100.0},
                                                                                 {kPrefix + "completeTutorial", 100.0}}));
}

TEST_F(LeaderboardManagerTest, LowerPercentNeverUndoesProgress)
{
    manager->reportAchievement("mysteryMatch", 100, false);
    // The lower report is answered like any other, but the stored 100 stays.
    manager->reportAchievement("mysteryMatch", 40, false);
    answer(2);
    EXPECT_EQ(storedAchievements(), (std::vector<std::pair<std::string, double>>{{kPrefix + "mysteryMatch", 100.0}}));
}

TEST_F(LeaderboardManagerTest, ScoresAndAchievementsSurviveANewProcess)
{
    postClassic(1234, kNow);
    manager->reportAchievement("goldI", 100, true);
    // Runs the achievement's answer before the manager is replaced; left in the queue, it would be
    // counted among the three of the load below.
    answer(1);
    // Makes a new manager and service on the same database, so what is read below can come only
    // from the file.
    open();
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 1234);
    EXPECT_EQ(storedAchievements(), (std::vector<std::pair<std::string, double>>{{kPrefix + "goldI", 100.0}}));
}

TEST_F(LeaderboardManagerTest, AnUnopenableDatabaseIsKeptAsideAndReplaced)
{
    // The manager goes before the service it uses, and both go before the file is overwritten, so
    // that no open connection works on the garbage.
    manager.reset();
    service.reset();
    // An SQLite database begins with a header of known text; a file made of x alone does not have
    // it and is refused as no database.
    const std::string garbage(4096, 'x');
    std::ofstream(databasePath(), std::ios::binary) << garbage;
    open();
    postClassic(77, kNow);
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 77);

    const Lines lines = log.take();
    // One line for the whole incident: the score and the load that follow work on the new file and
    // log nothing more.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be opened"), std::string::npos) << lines[0];
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.str())) {
        // rfind with position 0 matches only at the start of the name, so this picks the copies
        // set aside, whatever follows the dash.
        if (entry.path().filename().string().rfind("gamecenter.sqlite.unreadable-", 0) == 0) {
            ++copies;
            // The copy holds the old bytes unchanged, so nothing of the player's file is lost.
            EXPECT_EQ(readFileBytes(entry.path().string()), garbage);
        }
    }
    EXPECT_EQ(copies, 1);
}

// Another program holding the file is no damage: the file stays as it is, the load fails and
// changes nothing, and the next load after the lock goes works.
TEST_F(LeaderboardManagerTest, ABusyDatabaseIsLeftAlone)
{
    postClassic(55, kNow);
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    // A new manager starts with its flag down and without values, so a load that fails can be told
    // from one that worked.
    open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &other), SQLITE_OK);
    // The second connection keeps the whole database locked until its COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    EXPECT_FALSE(manager->hasUpdated());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const Lines lines = log.take();
    // All three scopes fail, but the busy file is logged once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("it is left as it is"), std::string::npos) << lines[0];
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    answer(3);
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 55);
    for (const auto& entry : std::filesystem::directory_iterator(folder.str()))
        EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << entry.path();
}

// A asks for the access point, then B asks it away: the newest owner decides; a second request
// of an owner changes its entry where it stands.
TEST_F(LeaderboardManagerTest, AccessPointFollowsTheNewestRequest)
{
    // The owners are only compared, never read through, so plain numbers can serve as node
    // pointers here. Code that looked into an owner would crash in this test.
    const auto* a = reinterpret_cast<const engine::Node*>(0x1000);
    const auto* b = reinterpret_cast<const engine::Node*>(0x2000);
    GameCenterObject* gameCenter = manager->getGameCenter();
    ASSERT_TRUE(manager->isAccessPointAvailable());

    manager->requestAccessPoint(true, a);
    EXPECT_TRUE(gameCenter->isAccessPointActive());
    manager->requestAccessPoint(false, b);
    EXPECT_FALSE(gameCenter->isAccessPointActive());
    manager->removeAccessPointRequest(b);
    EXPECT_TRUE(gameCenter->isAccessPointActive());
    manager->removeAccessPointRequest(a);
    EXPECT_FALSE(gameCenter->isAccessPointActive());
    // A line is written only when the state really switches: on by A, off by B, on again when B
    // leaves, off when no request is left.
    EXPECT_EQ(log.take(), (Lines{"[GC ACCESSS] ENABLED", "[GC ACCESSS] DISABLED", "[GC ACCESSS] ENABLED",
                                 "[GC ACCESSS] DISABLED"}));

    manager->requestAccessPoint(true, a);
    manager->requestAccessPoint(false, b);
    manager->requestAccessPoint(true, a); // in place, behind B
    EXPECT_FALSE(gameCenter->isAccessPointActive());
    // A's entry is changed to off while B still decides. When B is removed, A's off takes over, so
    // the access point stays inactive and nothing is logged.
    manager->requestAccessPoint(false, a);
    manager->removeAccessPointRequest(b);
    EXPECT_FALSE(gameCenter->isAccessPointActive());
    manager->requestAccessPoint(true, a);
    EXPECT_TRUE(gameCenter->isAccessPointActive());
    // Three lines for six calls: A's repeated request, A's change to off and B's removal leave the
    // state as it was.
    EXPECT_EQ(log.take(), (Lines{"[GC ACCESSS] ENABLED", "[GC ACCESSS] DISABLED", "[GC ACCESSS] ENABLED"}));
    // Leaves no request behind under an owner that is not a real node, and drops the line this
    // last switch logs.
    manager->removeAccessPointRequest(a);
    log.take();
}

TEST_F(LeaderboardManagerTest, HeldWorkerLeavesValuesToTheMainThread)
{
    postClassic(321, kNow);
    // From here the worker takes up no work, so the load and the report below wait behind it.
    service->holdWorker();
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    manager->reportAchievement("bronzeI", 100, true);
    EXPECT_EQ(queue.runPosted(1, 100ms), 0) << "nothing answers while the worker is held";
    service->releaseWorker();
    // Queued behind the work above: once it is stored, every answer has been posted.
    service->insertScore(kPrefix + "casualDaily", "rival", 1, kNow);
    // The answers are posted by now but not run. The flag, the values and the log are still
    // untouched, since they change only when the main thread runs its queue.
    EXPECT_FALSE(manager->hasUpdated());
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 0);
    EXPECT_TRUE(log.take().empty());
    // Three scopes and the achievement. All of them are already posted, so the queue is run
    // without waiting for more.
    EXPECT_EQ(queue.runPending(), 4);
    EXPECT_TRUE(manager->hasUpdated());
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 321);
    EXPECT_EQ(log.take(), Lines{"Achievement reported successfully"});
}

// In lockstep, as a run on the fixed step plays, each answer is queued for the main thread the
// moment its call is made, in the order of the calls, and running it waits for the worker: the
// frame that asked gets it however slow the worker is (held here until after that frame began
// to run its queue). Out of lockstep nothing comes while the worker is held (above).
TEST_F(LeaderboardManagerTest, InLockstepEachAnswerComesOnTheFrameThatAsked)
{
    // Lockstep is a static switch and would carry over into later tests; the destructor turns it
    // off on every way out of this one.
    struct Lockstep {
        Lockstep() { SQLiteGameCenter::setLockstep(true); }
        ~Lockstep() { SQLiteGameCenter::setLockstep(false); }
    } lockstep;
    postClassic(321, kNow);
    service->holdWorker();
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    manager->reportAchievement("bronzeI", 100, true);
    EXPECT_FALSE(manager->hasUpdated());
    // The release has to come from another thread, because running the queue blocks this one until
    // the worker has answered. Releasing first would not show that it waits, and releasing
    // afterwards would hang.
    std::thread slowDisk([this] {
        std::this_thread::sleep_for(100ms);
        service->releaseWorker();
    });
    EXPECT_EQ(queue.runPending(), 4) << "three scopes and the achievement, all queued when asked";
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the test goes on.
    slowDisk.join();
    EXPECT_TRUE(manager->hasUpdated());
    EXPECT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 321);
    EXPECT_EQ(log.take(), Lines{"Achievement reported successfully"});
    EXPECT_EQ(queue.runPosted(1, 100ms), 0) << "nothing answers twice";
}

} // namespace
} // namespace tilvan::test
