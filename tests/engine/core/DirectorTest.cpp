/*
 * Drives the director one frame at a time and compares the log with the exact list expected, so a
 * test fixes both what happens and in which order. Scenes, update callbacks and event listeners
 * write labels into one log; take() hands it over and empties it, which is why tests also call it
 * just to discard earlier entries. Scene changes are requested between frames and seen in the log
 * of a later one. The reset tests take the engine down and check what is left, and the checks that
 * end the process run in a child through gtest's death tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AsyncTaskPool.h"
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/core/ActionManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/core/DirectorFixture.h"
#include "tests/support/ScratchRoot.h"

namespace engine::test {
namespace {

using Director = engine::Director;

class DirectorFrameTest : public DirectorFixture {};

// Each row: what happens before the frame, the step the pacer passes, the step the frame
// uses.
TEST_F(DirectorFrameTest, TimeStepIsZeroAfterStartAndResumeAndNeverNegative)
{
    enum class Before { NOTHING, START, PAUSE_RESUME };
    struct Row {
        Before before;
        float passed;
        float expected;
    };
    // The rows run in order on one director, so a row starts from the state the one before it
    // left. The zero step after a start is used up by the first frame: the second row passes 0.02
    // and gets 0.02 back.
    const Row rows[] = {
        {Before::START, 0.5f, 0.0f},        // the first step after a start
        {Before::NOTHING, 0.02f, 0.02f},
        {Before::NOTHING, -0.3f, 0.0f},     // a clock that went backwards
        {Before::NOTHING, 7.5f, 7.5f},      // a long gap is not shortened
        {Before::PAUSE_RESUME, 0.4f, 0.0f}, // the first step after a resume
        {Before::NOTHING, kStep, kStep},
    };
    logUpdates();
    for (const Row& row : rows) {
        if (row.before == Before::START) {
            director->startAnimation();
        } else if (row.before == Before::PAUSE_RESUME) {
            director->pause();
            director->resume();
        }
        // Emptied before each frame, so the size check below proves that one frame makes exactly
        // one update.
        steps.clear();
        frame(row.passed);
        // Stops the test here on an empty list, because the next line reads the first element.
        ASSERT_EQ(steps.size(), 1u);
        // An exact comparison is right for these floats: a step is either replaced by zero or
        // handed on without arithmetic.
        EXPECT_EQ(steps[0], row.expected) << "passed " << row.passed;
        EXPECT_EQ(director->getDeltaTime(), row.expected);
    }
}

TEST_F(DirectorFrameTest, PausedDirectorDrawsAtFourFramesPerSecondWithoutUpdating)
{
    director->runWithScene(LoggingPlainScene::create("A", nullptr));
    // This frame makes A the running scene before logging begins, so the events of the switch stay
    // out of the lists below.
    frame();
    logAllFrameEvents();
    logUpdates();
    // Kept from before the pause, which puts 0.25 in its place; the resume must bring this value
    // back.
    const float interval = director->getAnimationInterval();

    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    // Read after the pause, so the difference below counts just the two paused frames.
    const unsigned int drawn = director->getTotalFrames();
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(director->getTotalFrames(), drawn + 2);
    // A paused frame loses the update and the two events around it. The visit event stays, because
    // A is still running and still drawn.
    const Log pausedFrame = {Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_AFTER_VISIT,
                             Director::EVENT_DIRECTOR_AFTER_DRAW};
    // Three events for each of two frames, so six entries in a row with no "update" among them.
    Log twoFrames = pausedFrame;
    twoFrames.insert(twoFrames.end(), pausedFrame.begin(), pausedFrame.end());
    EXPECT_EQ(take(), twoFrames);

    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    // One frame after the resume gives six entries again, but now three belong to the update and
    // three to the drawing.
    frame();
    EXPECT_EQ(take(), (Log{Director::EVENT_DIRECTOR_BEFORE_UPDATE, "update", Director::EVENT_DIRECTOR_AFTER_UPDATE,
                           Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_AFTER_VISIT,
                           Director::EVENT_DIRECTOR_AFTER_DRAW}));
}

TEST_F(DirectorFrameTest, ReplacedSceneSwitchesAtTheNextFrameInTheFrameOrder)
{
    director->runWithScene(LoggingPlainScene::create("A", &log));
    EXPECT_EQ(director->getRunningScene(), nullptr) << "a scene starts running at the next frame";
    logAllFrameEvents();
    logUpdates();
    frame();
    // The update comes before the switch, so in this frame it still runs without a scene. The
    // switch falls between the before-draw and after-visit events, which means A is visited in the
    // same frame in which it enters.
    EXPECT_EQ(take(), (Log{Director::EVENT_DIRECTOR_BEFORE_UPDATE, "update", Director::EVENT_DIRECTOR_AFTER_UPDATE,
                           Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE,
                           "A:enter", "A:inFinished", Director::EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE,
                           Director::EVENT_DIRECTOR_AFTER_VISIT, Director::EVENT_DIRECTOR_AFTER_DRAW}));
    // Guards the dereference on the next line.
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getName(), "A");

    director->replaceScene(LoggingPlainScene::create("B", &log));
    EXPECT_TRUE(take().empty()) << "nothing happens until the next frame";
    EXPECT_EQ(director->getRunningScene()->getName(), "A");
    frame();
    // The outgoing scene goes through its whole exit, cleanup included, before the incoming one
    // enters, so the two are not active side by side in a plain switch.
    EXPECT_EQ(take(), (Log{Director::EVENT_DIRECTOR_BEFORE_UPDATE, "update", Director::EVENT_DIRECTOR_AFTER_UPDATE,
                           Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE,
                           "A:outStarted", "A:exit", "A:cleanup", "B:enter", "B:inFinished",
                           Director::EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE, Director::EVENT_DIRECTOR_AFTER_VISIT,
                           Director::EVENT_DIRECTOR_AFTER_DRAW}));
    EXPECT_EQ(director->getRunningScene()->getName(), "B");
    // The creation reference is already gone, since the pool is emptied at the end of the frame;
    // what remains are the director's own two.
    EXPECT_EQ(director->getRunningScene()->getReferenceCount(), 2u) << "held by the stack and as the running scene";
}

// The visit event tells listeners that a scene was visited: a frame without one sends nothing.
TEST_F(DirectorFrameTest, OnlyAFrameWithARunningSceneTellsOfItsVisit)
{
    logAllFrameEvents();
    frame();
    const Log withoutScene = {Director::EVENT_DIRECTOR_BEFORE_UPDATE, Director::EVENT_DIRECTOR_AFTER_UPDATE,
                              Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_AFTER_DRAW};
    EXPECT_EQ(take(), withoutScene);

    director->runWithScene(LoggingPlainScene::create("A", nullptr));
    frame();
    frame();
    // The log was emptied by the take() above, so it covers these two frames. The first switches
    // to A and visits it, the second just visits it: two events.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(Director::EVENT_DIRECTOR_AFTER_VISIT)), 2);
}

TEST_F(DirectorFrameTest, OutgoingSceneIsReleasedAtTheSwitch)
{
    Scene* first = LoggingPlainScene::create("A", &log);
    // Keeps the object alive past the switch, so that its count and running state can still be
    // read once the director has let go.
    first->retain();
    director->runWithScene(first);
    frame();
    director->replaceScene(LoggingPlainScene::create("B", &log));
    frame();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "only the test's own reference is left";
    EXPECT_FALSE(first->isRunning());
    // Gives up the last reference, which destroys the scene.
    first->release();
}

TEST_F(DirectorFrameTest, TransitionScenesRunTheEntryAndExitThemselves)
{
    director->runWithScene(LoggingPlainScene::create("A", &log));
    frame();
    take();

    // To a transition: the outgoing scene keeps running, the transition enters.
    director->replaceScene(LoggingTransition::create("T", &log));
    frame();
    // What is missing is the point: no "A:outStarted", "A:exit" or "A:cleanup" may appear when a
    // transition comes in. Frame events are not logged in this test, so the list holds scene
    // callbacks alone.
    EXPECT_EQ(take(), (Log{"T:enter", "T:inFinished"}));

    // From a transition: the transition exits. A transition enters its own incoming scene
    // itself (the fade's own test follows that road); this one has none, so the scene that
    // replaces it before its end enters here as any other would.
    director->replaceScene(LoggingPlainScene::create("B", &log));
    frame();
    EXPECT_EQ(take(), (Log{"T:outStarted", "T:exit", "T:cleanup", "B:enter", "B:inFinished"}));
    EXPECT_EQ(director->getRunningScene()->getName(), "B");
}

TEST_F(DirectorFrameTest, SecondReplaceInOneFrameDropsThePendingScene)
{
    director->runWithScene(LoggingPlainScene::create("A", &log));
    frame();
    // Drops A's entry callbacks, so the lists below begin with the replacements.
    take();
    Scene* pending = LoggingPlainScene::create("B", &log);
    director->replaceScene(pending);
    // Passing the scene that is already pending must not be treated as replacing it, or B would be
    // cleaned up while it is still due to run.
    director->replaceScene(pending);
    EXPECT_TRUE(take().empty()) << "the pending scene again changes nothing";

    director->replaceScene(LoggingPlainScene::create("C", &log));
    // The cleanup happens inside the call to replaceScene, not at the next frame.
    EXPECT_EQ(take(), (Log{"B:cleanup"})) << "B never entered, so it only gets cleaned up";
    frame();
    // A leaves as in a plain replacement and B is absent, so the pending scene that was dropped
    // left no trace in the switch.
    EXPECT_EQ(take(), (Log{"A:outStarted", "A:exit", "A:cleanup", "C:enter", "C:inFinished"}));
}

TEST_F(DirectorFrameTest, StoppedAnimationDrawsNothingUntilStartedAgain)
{
    logUpdates();
    director->stopAnimation();
    frame();
    // Updates are being logged, so an empty log means that the stopped frame ran no update either.
    EXPECT_TRUE(take().empty());
    director->startAnimation();
    frame(0.3f);
    EXPECT_EQ(take(), (Log{"update"}));
    // The 0.3 passed in arrives as zero because starting again makes the first step zero. A single
    // entry also confirms that the stopped frame added none.
    EXPECT_EQ(steps, (std::vector<float>{0.0f}));
}

TEST_F(DirectorFrameTest, AutoreleasedObjectsLiveUntilTheEndOfTheirFrame)
{
    Ref* object = nullptr;
    // The object is made inside the update, in the middle of a frame, so it is that frame's own
    // pool clearing that must drop the creation reference.
    director->getScheduler()->schedulePerFrame(
        [&object](float) {
            // Creates and retains once however often the callback runs, which keeps the count
            // below exact.
            if (object == nullptr) {
                object = Scene::create();
                // The count goes from 1 to 2 here and back to 1 when the pool is cleared. Without
                // this reference the object would be gone before the check.
                object->retain();
            }
        },
        this, 0, false);
    frame();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u) << "the pool let go after the frame";
    object->release();
}

// An application that only writes down the intervals the director hands to the pacer.
class IntervalRecorder : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Keeps every call in order, repeats included, so a test can also see that a call was not
    // made.
    void setAnimationInterval(float interval) override { intervals.push_back(interval); }
    void saveDataUpdated() override {}
    bool isStatusBarVisible() override { return false; }
    void setStatusBarVisible(bool) override {}

    std::vector<float> intervals;
};

TEST_F(DirectorFrameTest, IntervalReachesTheApplicationOnlyWhileAnimating)
{
    // Nothing passes this object to the director; constructing it is enough for the intervals to
    // arrive here.
    IntervalRecorder application;
    const float normal = director->getAnimationInterval();
    director->startAnimation();
    director->stopAnimation();
    // The animation is stopped, so the new value is stored and passed on by the next start.
    director->setAnimationInterval(1.0f / 30.0f);
    EXPECT_EQ(application.intervals, (std::vector<float>{normal})) << "stopped: only stored";
    director->startAnimation();
    director->pause();
    director->resume();
    // After the first normal interval come three calls: the start passes the stored 1/30, the
    // pause 0.25, and the resume 1/30 again.
    EXPECT_EQ(application.intervals, (std::vector<float>{normal, 1.0f / 30.0f, 0.25f, 1.0f / 30.0f}));
    // Puts the interval back, because the director is a shared instance that other tests use too.
    director->setAnimationInterval(normal);
}

class DirectorResetTest : public DirectorFixture {};

TEST_F(DirectorResetTest, ResetLeavesNoListenersAndAnEmptySchedulerRestartAddsOnlyActions)
{
    director->runWithScene(LoggingPlainScene::create("A", &log));
    frame();
    take();
    logEvents({Director::EVENT_DIRECTOR_RESET});
    // Fetched before the reset and still asked afterwards: the reset empties this scheduler and
    // the test relies on the object itself staying alive.
    Scheduler* scheduler = director->getScheduler();
    logUpdates();
    auto* both = EventListenerCustom::create("game_event", [](EventCustom*) {});
    director->addListenerToBothDispatchers(both, 5);

    director->reset();
    // A scene taken down by a reset gets exit and cleanup but no "A:outStarted", unlike one that
    // is replaced.
    EXPECT_EQ(take(), (Log{"A:exit", "A:cleanup", Director::EVENT_DIRECTOR_RESET}))
        << "the reset is announced after the scene left and before the listeners go";
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // The reset listener has just been called and must be gone as well, not only the game's own
    // listener.
    for (const char* id : {"game_event", Director::EVENT_DIRECTOR_RESET}) {
        EXPECT_FALSE(director->getEventDispatcher()->hasEventListener(id)) << id;
        EXPECT_FALSE(director->getSecondEventDispatcher()->hasEventListener(id)) << id;
    }
    EXPECT_FALSE(scheduler->isUpdateScheduled(this));
    // The action manager's update is dropped along with the test's own, which is why the restart
    // has to schedule it again.
    EXPECT_FALSE(scheduler->isUpdateScheduled(director->getActionManager()));
    EXPECT_TRUE(director->isInvalid());
    frame();
    // The earlier take() emptied the log, so anything found here would come from this frame.
    EXPECT_TRUE(take().empty()) << "a reset director draws nothing";

    director->reset();  // a second reset finds nothing more to do
    director->restartDirector();
    EXPECT_TRUE(scheduler->isUpdateScheduled(director->getActionManager()));
    // The restart brings back the engine's own update, not callbacks that users had scheduled
    // before the reset.
    EXPECT_FALSE(scheduler->isUpdateScheduled(this));
    EXPECT_FALSE(director->isInvalid());
}

// A node the last frame let go of but the pool still holds goes during the reset, while the
// caches its destructor may still release into exist, not at exit after they are gone.
TEST_F(DirectorResetTest, ResetDrainsThePoolWhileTheCachesStillExist)
{
    // The destructor writes its finding through a pointer to a flag in the test, since the node no
    // longer exists when the test reads it.
    struct Probe : Node {
        bool* destroyedWithCache = nullptr;
        ~Probe() override { *destroyedWithCache = Director::getInstance()->getTextureCache() != nullptr; }
    };
    bool destroyedWithCache = false;
    auto* probe = new Probe();
    probe->destroyedWithCache = &destroyedWithCache;
    // Hands the node's only reference to the pool. No frame runs before the reset, so it is the
    // reset that has to clear it.
    probe->autorelease();
    director->reset();
    // Covers two things at once: the flag starts as false, so a node that was not destroyed fails
    // here just like one destroyed after the cache.
    EXPECT_TRUE(destroyedWithCache);
    director->restartDirector();
}

// A file operation still running on the pool's worker when the engine resets must finish
// against live file utilities: the pool stops (and waits for it) before they are destroyed.
TEST_F(DirectorResetTest, RunningFileTaskFinishesBeforeFileUtilitiesGo)
{
    const std::string path = tilvan::test::scratchRoot() + "/director_reset_probe.txt";
    FileUtils* files = FileUtils::getInstance();
    // Without the file, a false result below would say nothing about the file utilities, so the
    // test stops here if the write fails.
    ASSERT_TRUE(files->writeStringToFile("probe", path));
    // Both flags are written on the worker and read on the test's thread, hence atomic. The task
    // borrows them and the path by reference, so it has to end before the test returns.
    std::atomic<bool> started{false};
    std::atomic<bool> found{false};
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::QueueKind::io, [](void*) {}, nullptr, [&] {
            started = true;
            // Still running when the reset has begun to take the engine down.
            while (!AsyncTaskPool::isShuttingDown())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Runs after the shutdown has begun, the moment at which file utilities destroyed too
            // early would show.
            found = files->isFileExist(path);
        });
    // Makes sure the task is running before the reset. A task still queued would not test that the
    // reset waits for running work.
    while (!started) {
        std::this_thread::yield();
    }
    // Must not return before the task has ended, which is what makes reading the result on the
    // next line valid.
    director->reset();
    EXPECT_TRUE(found);
    std::remove(path.c_str());
}

TEST_F(DirectorResetTest, EndTakesEffectAtTheNextTickAndExitsWithZero)
{
    // In this style gtest starts the test program anew for the child instead of continuing in a
    // plain fork, so threads already running here do not disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first frame calls end() in its update yet still finishes drawing, then "still here" is
    // printed. The second frame exits before it draws, so "frame finished" is not printed again.
    // The closing $ in the pattern rejects any later output, such as "not reached". Messages go to
    // stderr because that is the stream gtest matches.
    EXPECT_EXIT(
        {
            director->getScheduler()->schedulePerFrame([this](float) { director->end(); }, this, 0, false);
            auto* drawn = EventListenerCustom::create(Director::EVENT_DIRECTOR_AFTER_DRAW, [](EventCustom*) {
                std::fprintf(stderr, "frame finished\n");
            });
            director->getEventDispatcher()->addEventListenerWithFixedPriority(drawn, 1);
            frame();
            std::fprintf(stderr, "still here\n");
            frame();
            std::fprintf(stderr, "not reached\n");
        },
        ::testing::ExitedWithCode(0), "frame finished\nstill here\n$");
}

// Start-up runs once a process, so it is checked in a fresh one. The configuration holds only
// its build keys then: both texture settings take their defaults, whatever they were before.
TEST(DirectorStartUpTest, TextureSettingsTakeTheirDefaults)
{
    // The child begins as a new process, so the director has not been created there by an earlier
    // test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both settings are first moved off their defaults, so the expected text can appear only if
    // creating the director sets them back. The pixel format is read directly, the premultiplied
    // setting through an image decoded afterwards. The child reports by printing, since a failed
    // expectation inside it would not reach the parent.
    EXPECT_EXIT(
        {
            Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA4444);
            Image::setPVRImagesHavePremultipliedAlpha(true);
            Director::getInstance();
            // A 1 x 1 RGBA8888 version 2 file: its images take the premultiplied setting.
            std::vector<unsigned char> pvr(56, 0);
            pvr[4] = 1;
            pvr[8] = 1;
            pvr[16] = 0x12;
            pvr[20] = 4;
            std::memcpy(pvr.data() + 44, "PVR!", 4);
            auto* image = new Image();
            const bool decoded = image->initWithPVRv2Data(pvr.data(), static_cast<int64_t>(pvr.size()));
            std::fprintf(stderr, "%s %s %s\n", decoded ? "decoded" : "refused",
                         Texture2D::getDefaultAlphaPixelFormat() == backend::PixelFormat::RGBA8888 ? "rgba8888"
                                                                                                 : "other",
                         image->hasPremultipliedAlpha() ? "premultiplied" : "straight");
            image->release();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "decoded rgba8888 straight");
}

} // namespace
} // namespace engine::test
