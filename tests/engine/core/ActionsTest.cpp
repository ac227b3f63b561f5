/*
 * Checks timed, instant and composite actions by driving them directly, without a manager. A test
 * starts an action on a node, then calls step() with seconds or update() with a progress from 0 to
 * 1; step() keeps the elapsed time, while update() bypasses it. Recording actions log their start,
 * update and stop, so the expected lists show both the order of events and the progress that a
 * wrapper hands to its inner action. Created actions are autoreleased and stay alive until the
 * fixture clears the pool.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/CallFunc.h"
#include "engine/core/Easing.h"
#include "engine/core/ExtraAction.h"
#include "engine/core/FadeIn.h"
#include "engine/core/FadeOut.h"
#include "engine/core/Repeat.h"
#include "engine/core/RepeatForever.h"
#include "engine/core/Sequence.h"
#include "engine/core/Speed.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/RecordingAction.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

class ActionsTest : public ::testing::Test {
protected:
    // The member initializer has already created the node, autoreleased; this reference carries it
    // through a test that clears the pool itself.
    ActionsTest() { node->retain(); }
    ~ActionsTest() override {
        node->release();
        // Recording actions point at log, so they must be destroyed before the members are.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    RecordingAction* action(const std::string& name, float duration = 1.0f) {
        return RecordingAction::create(name, duration, &log);
    }

    Node* node = Node::create();
    Log log;
};

// One run of a fresh action: steps are fed to it in order, and the expected values describe its
// state after the last of them.
struct IntervalCase {
    float duration;
    std::vector<float> steps;
    float expectedT;
    bool expectedDone;
};

TEST_F(ActionsTest, IntervalStepIgnoresFirstDtAndClampsProgress) {
    const IntervalCase cases[] = {
        {0.0f, {5.0f}, 1.0f, true},                          // zero duration: t = 1, done at once
        {1.0f, {1.0f}, 0.0f, false},                         // the first step counts no time
        {2.0f, {0.5f, 0.5f, 0.5f, 0.5f}, 0.75f, false},      // elapsed 1.5
        {2.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0f, true},  // fifth step finishes
        {1.0f, {0.0f, 3.0f}, 1.0f, true},                    // clamped to 1
    };
    for (const IntervalCase& c : cases) {
        RecordingAction* a = action("a", c.duration);
        a->startWithTarget(node);
        for (float dt : c.steps) {
            a->step(dt);
        }
        // Duration and step count in the message tell which case failed, since one loop runs them
        // all.
        EXPECT_FLOAT_EQ(a->lastT, c.expectedT) << "duration " << c.duration << ", " << c.steps.size() << " steps";
        EXPECT_EQ(a->isDone(), c.expectedDone) << "duration " << c.duration << ", " << c.steps.size() << " steps";
    }
}

TEST_F(ActionsTest, SpeedScalesStepsAndRefusesNulls) {
    EXPECT_EQ(Speed::create(nullptr, 2.0f), nullptr);
    RecordingAction* inner = action("inner", 4.0f);
    Speed* speed = Speed::create(inner, 2.0f);
    speed->startWithTarget(nullptr); // logs and stays unstarted
    EXPECT_TRUE(log.empty());
    speed->startWithTarget(node);
    // The first step counts no time, so scaling shows from the next one: 1 second at speed 2 gives
    // the inner action 2 of its 4 seconds, and another second completes it.
    speed->step(0.0f);
    speed->step(1.0f);
    EXPECT_FLOAT_EQ(inner->getElapsed(), 2.0f);
    EXPECT_FALSE(speed->isDone());
    speed->step(1.0f);
    EXPECT_TRUE(speed->isDone());
}

TEST_F(ActionsTest, SequenceCatchUpFinishesFirstAndHandsSecondItsShare) {
    // The typed null ends the list and is not an action itself.
    Sequence* sequence = Sequence::create(action("a"), action("b"), static_cast<FiniteTimeAction*>(nullptr));
    sequence->startWithTarget(node);
    // With equal durations the split is 0.5. Jumping to 0.75 passes it, so a is brought to 1 and
    // stopped before b starts, and b receives (0.75 - 0.5) / 0.5 = 0.5.
    sequence->update(0.75f);
    EXPECT_EQ(log, (Log{"a start", "a update 1", "a stop", "b start", "b update 0.5"}));
    EXPECT_FLOAT_EQ(sequence->getSplit(), 0.5f);
}

TEST_F(ActionsTest, SequenceSplitsFollowDurations) {
    // First action of duration 0: split 0, so the first update runs it to its end.
    Sequence* zeroFirst = Sequence::createWithTwoActions(action("z", 0.0f), action("b", 2.0f));
    zeroFirst->startWithTarget(node);
    zeroFirst->update(0.0f);
    EXPECT_EQ(log, (Log{"z start", "z update 1", "z stop", "b start", "b update 0"}));

    // One action is paired with a filler of no duration.
    Sequence* single = Sequence::create(action("s", 3.0f), static_cast<FiniteTimeAction*>(nullptr));
    // The filler adds nothing to the 3 seconds of the action.
    EXPECT_FLOAT_EQ(single->getDuration(), 3.0f);
    EXPECT_NE(dynamic_cast<ExtraAction*>(single->getSecond()), nullptr);

    // a, b, c nests as (a then b) then c.
    Sequence* three = Sequence::create(action("a"), action("b"), action("c"), static_cast<FiniteTimeAction*>(nullptr));
    EXPECT_NE(dynamic_cast<Sequence*>(three->getFirst()), nullptr);
    EXPECT_FLOAT_EQ(three->getDuration(), 3.0f);

    EXPECT_EQ(Sequence::createWithTwoActions(action("x"), nullptr), nullptr);
}

TEST_F(ActionsTest, SequenceOfCallbacksRunsBothAndIsDoneAfterTheLast) {
    Log calls;
    Sequence* sequence = Sequence::create(CallFunc::create([&] { calls.push_back("one"); }),
                                          CallFunc::create([&] { calls.push_back("two"); }),
                                          static_cast<FiniteTimeAction*>(nullptr));
    sequence->startWithTarget(node);
    // Both callbacks are instant, so the sequence has no duration and its first step already
    // carries it to the end, whatever the time passed.
    sequence->step(0.016f);
    EXPECT_EQ(calls, (Log{"one", "two"}));
    EXPECT_TRUE(sequence->isDone());
}

TEST_F(ActionsTest, RepeatFoldsProgressIntoRepetitions) {
    RecordingAction* inner = action("i");
    Repeat* repeat = Repeat::create(inner, 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    repeat->startWithTarget(node);
    log.clear();
    // Three repetitions put progress 0.5 at 1.5 runs: one is complete and the second is half done.
    repeat->update(0.5f); // crosses the first boundary
    EXPECT_EQ(repeat->getTotal(), 1u);
    // Compares just the events at the boundary. The update that follows them carries a rounded
    // progress, which is checked with a tolerance below.
    EXPECT_EQ((Log{log.begin(), log.begin() + 3}), (Log{"i update 1", "i stop", "i start"}));
    EXPECT_NEAR(inner->lastT, 0.5f, 1e-5f); // its progress inside the second repetition
    // 0.6 * 3 = 1.8, which is 0.8 into the second repetition.
    repeat->update(0.6f);
    EXPECT_NEAR(inner->lastT, 0.8f, 1e-5f);
    log.clear();
    repeat->update(1.0f);
    // The second and third repetitions end here, each with update(1); the last one is stopped.
    EXPECT_EQ(log, (Log{"i update 1", "i stop", "i start", "i update 1", "i stop", "i start", "i stop"}));
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(ActionsTest, RepeatOnceAndZeroTimes) {
    Repeat* once = Repeat::create(action("o"), 1);
    once->startWithTarget(node);
    once->update(0.4f);
    log.clear();
    once->update(1.0f);
    // Even a single repetition is started again when it completes, and the closing stop ends that
    // extra start.
    EXPECT_EQ(log, (Log{"o update 1", "o stop", "o start", "o stop"}));
    EXPECT_TRUE(once->isDone());

    Repeat* never = Repeat::create(action("n"), 0);
    never->startWithTarget(node);
    log.clear();
    // Zero repetitions make the duration 0, so one step finishes it. The inner action still
    // receives one update, at progress 0.
    never->step(0.1f);
    EXPECT_EQ(log, (Log{"n update 0"}));
    EXPECT_TRUE(never->isDone());
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

TEST_F(ActionsTest, RepeatOfInstantActionRunsItEachTimeAndFinishes) {
    int called = 0;
    Repeat* repeat = Repeat::create(CallFunc::create([&] { ++called; }), 3);
    repeat->startWithTarget(node);
    // Three instant runs last no time in total, so one step has to catch up on all of them.
    repeat->step(0.016f);
    EXPECT_EQ(called, 3);
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(ActionsTest, RepeatForeverFoldsOvershootIntoTheNextRun) {
    RecordingAction* inner = action("i");
    RepeatForever* forever = RepeatForever::create(inner);
    forever->startWithTarget(node);
    forever->step(0.0f);
    forever->step(2.5f); // elapsed 2.5, overshoot 1.5 folded to 0.5
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.5f);
    // The inner action was started again after its first run, so it is partway through a new one.
    EXPECT_FALSE(inner->isDone());
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(ActionsTest, FadesSetTruncatedOpacityAndReverseReturnsToStart) {
    node->setOpacity(0);
    FadeIn* fadeIn = FadeIn::create(1.0f);
    fadeIn->startWithTarget(node);
    // Half of 255 is 127.5, and the fraction is dropped.
    fadeIn->update(0.5f);
    EXPECT_EQ(node->getOpacity(), 127);

    // A start value other than 255 shows that the reverse returns to where the fade began and not
    // simply to full opacity.
    node->setOpacity(128);
    FadeOut* fadeOut = FadeOut::create(1.0f);
    fadeOut->startWithTarget(node);
    fadeOut->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    FadeTo* back = fadeOut->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 128);

    FadeIn* orphan = FadeIn::create(1.0f);
    orphan->startWithTarget(nullptr);
    orphan->update(1.0f); // no target: nothing happens
    EXPECT_EQ(node->getOpacity(), 128);
}

TEST_F(ActionsTest, ReversedFadeOutlivingItsOriginStaysSafe) {
    FadeOut* origin = FadeOut::create(1.0f);
    // Both actions are autoreleased, so each needs its own reference to let the test choose when
    // origin's is given up.
    origin->retain();
    FadeTo* reversed = origin->reverse();
    reversed->retain();
    origin->release();
    // From here the test holds nothing on origin, and reversed must work without relying on it
    // being kept alive by others.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Neither end of a fade, so the 255 below must come from the action.
    node->setOpacity(10);
    reversed->startWithTarget(node); // origin never started: fades in to full
    reversed->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    reversed->release();
}

TEST(EasingTest, QuintEaseOut) {
    // At 0.5 the curve gives 1 - 0.5^5 = 1 - 0.03125 = 0.96875. The values are exact in binary,
    // which allows a comparison without tolerance.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.96875f}, {1.0f, 1.0f}};
    for (auto [t, expected] : cases) {
        EXPECT_EQ(quintEaseOut(t), expected) << t;
    }
}

TEST_F(ActionsTest, ClonesCopyDefiningParametersOnly) {
    int called = 0;
    CallFunc* call = CallFunc::create([&] { ++called; });
    call->setTag(5);
    CallFunc* copy = call->clone();
    // The function is copied, as the call below shows, but the tag is not.
    EXPECT_EQ(copy->getTag(), Action::INVALID_TAG);
    copy->startWithTarget(node);
    copy->step(0.0f);
    EXPECT_EQ(called, 1);

    // The inner duration is 2 * 2 = 4 seconds, and reading it from the copy shows that the nested
    // action was cloned along with the speed.
    Speed* speed = Speed::create(Repeat::create(action("r", 2.0f), 2), 1.5f);
    Speed* speedCopy = speed->clone();
    ASSERT_NE(speedCopy, nullptr);
    EXPECT_FLOAT_EQ(speedCopy->getSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(speedCopy->getInnerAction()->getDuration(), 4.0f);
}

} // namespace
