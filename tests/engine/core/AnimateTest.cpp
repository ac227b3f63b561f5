/*
 * Checks when an Animate shows its frames, which frames it announces, and what stopping, cloning
 * and reversing it do. Most tests use a subclass that collects shown frames and announcements in
 * lists, so a plain node serves as target, while the fixture's callback gathers the frame indices.
 * One test instead plays on a real sprite and listens through the director's event dispatcher.
 * Progress passed to update() is compared with each frame's due time, a share of one loop.
 */
#include "engine/core/Animate.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Animation.h"
#include "engine/core/AnimationCache.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// Records the frames it shows and the announcements it makes.
class RecordingAnimate : public Animate {
public:
    // The result is autoreleased and lives until the pool is cleared, so callers do not release
    // it.
    static RecordingAnimate* create(Animation* animation) {
        auto* animate = new RecordingAnimate();
        animate->initWithAnimation(animation);
        animate->autorelease();
        return animate;
    }

    // Plain pointers that own nothing; they are good for as long as the animation keeps its
    // frames.
    std::vector<SpriteFrame*> shown;
    std::vector<AnimationFrame::DisplayedEventInfo> announced;

protected:
    // Does not call the base class, so the target need not be a sprite.
    void displayFrame(SpriteFrame* frame) override { shown.push_back(frame); }
    void announceFrame(const AnimationFrame::DisplayedEventInfo& info) override { announced.push_back(info); }
};

class AnimateTest : public ::testing::Test {
protected:
    AnimateTest() { node->retain(); }
    ~AnimateTest() override {
        node->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Each frame lasts one delay unit of 1/60 second, so one loop takes frames / 60 seconds.
    Animation* animation(int frames, unsigned int loops) {
        RefVector<SpriteFrame> spriteFrames;
        for (int i = 0; i < frames; ++i) {
            spriteFrames.pushBack(SpriteFrame::create());
        }
        return Animation::createWithSpriteFrames(spriteFrames, 1.0f / 60.0f, loops);
    }
    RecordingAnimate* start(Animation* played) {
        RecordingAnimate* animate = RecordingAnimate::create(played);
        // Writes to the fixture's indices, which every animate started in the same test shares. A
        // test that plays several has to clear the list between them.
        animate->setFrameCallback([this](int index) { indices.push_back(index); });
        animate->startWithTarget(node);
        return animate;
    }

    Node* node = Node::create();
    std::vector<int> indices;
};

TEST_F(AnimateTest, FramesAreDueAtEqualShares) {
    RecordingAnimate* animate = start(animation(23, 1));
    EXPECT_FLOAT_EQ(animate->getDuration(), 23.0f / 60.0f);
    ASSERT_EQ(animate->getSplitTimes().size(), 23u);
    for (int i = 0; i < 23; ++i) {
        // Frame i is due at i / 23 of the loop, so the first is due at 0 and the last at 22 / 23,
        // not at the end.
        EXPECT_NEAR(animate->getSplitTimes()[i], i / 23.0f, 1e-6f) << i;
    }
    animate->step(0.5f); // first step: progress 0 shows frame 0
    EXPECT_EQ(indices, (std::vector<int>{0}));
    EXPECT_EQ(animate->shown.front(), animate->getAnimation()->getFrames().at(0)->getSpriteFrame());
}

TEST_F(AnimateTest, UpdatesShowEveryFrameDueInOrder) {
    struct Case {
        unsigned int loops;
        std::vector<float> progress;
        std::vector<int> expected;
    };
    // In the two-loop case 0.28 is 0.56 of the first loop, which makes frames 0 to 5 due. 0.57 is
    // 1.14 loops, so playback goes on in the second at 0.14 with frames 0 and 1. Frames 6 to 9 of
    // the first loop are dropped, because entering a new loop does not catch up on the old one.
    const Case cases[] = {
        {1, {0.1f, 0.9f}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},   // a jump shows everything in between
        {1, {0.0f, 1.0f}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // the end shows the rest, the last included
        {2, {0.0f, 0.28f, 0.57f}, {0, 1, 2, 3, 4, 5, 0, 1}}, // a new loop starts from frame 0
    };
    for (const Case& c : cases) {
        indices.clear();
        RecordingAnimate* animate = start(animation(10, c.loops));
        for (float t : c.progress) {
            animate->update(t);
        }
        EXPECT_EQ(indices, c.expected) << "loops " << c.loops;
        EXPECT_EQ(animate->shown.size(), c.expected.size());
    }
}

TEST_F(AnimateTest, OnlyFramesWithUserInfoAreAnnounced) {
    ValueMap info;
    info["sound"] = Value("crack");
    RefVector<AnimationFrame> frames;
    frames.pushBack(AnimationFrame::create(SpriteFrame::create(), 1.0f, ValueMap()));
    // Two units after a first frame of one unit: of 3 units in total, this frame is due at 1/3.
    // The updates at 0.2 and 0.4 lie on either side of that.
    frames.pushBack(AnimationFrame::create(SpriteFrame::create(), 2.0f, info));
    Animation* played = Animation::create(frames, 0.1f, 1);
    EXPECT_FLOAT_EQ(played->getTotalDelayUnits(), 3.0f);

    RecordingAnimate* animate = start(played);
    animate->update(0.2f);
    EXPECT_TRUE(animate->announced.empty());
    animate->update(0.4f);
    ASSERT_EQ(animate->announced.size(), 1u);
    EXPECT_EQ(animate->announced[0].target, node);
    // Compares addresses: the announcement points at the map held by the frame, not at a copy.
    EXPECT_EQ(animate->announced[0].userInfo, &played->getFrames().at(1)->getUserInfo());
    // Pins the text of the event name, by which custom events are matched to their listeners.
    EXPECT_STREQ(ANIMATION_FRAME_DISPLAYED_NOTIFICATION, "EngAnimationFrameDisplayedNotification");
}

TEST_F(AnimateTest, SpritesShowTheFramesKeepTheirBlendAndHearTheAnnouncement) {
    Sprite* sprite = Sprite::create();
    // Set to something particular so that a frame change that replaced the blend function would be
    // noticed.
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    SpriteFrame* start = sprite->getSpriteFrame();
    ValueMap info;
    info["sound"] = Value("crack");
    RefVector<AnimationFrame> frames;
    frames.pushBack(AnimationFrame::create(SpriteFrame::create(), 1.0f, ValueMap()));
    frames.pushBack(AnimationFrame::create(SpriteFrame::create(), 1.0f, info));
    Animation* played = Animation::create(frames, 0.1f, 1);
    played->setRestoreOriginalFrame(true);

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher belongs to the shared director, so its enabled state is saved here and put
    // back at the end for the tests that follow.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    // The pointers are read after update() has returned, so the info they point to has to outlive
    // the dispatch.
    std::vector<const AnimationFrame::DisplayedEventInfo*> heard;
    EventListenerCustom* listener = EventListenerCustom::create(
        ANIMATION_FRAME_DISPLAYED_NOTIFICATION, [&heard](EventCustom* event) {
            heard.push_back(static_cast<const AnimationFrame::DisplayedEventInfo*>(event->getUserData()));
        });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    Animate* animate = Animate::create(played);
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames.at(0)->getSpriteFrame());
    EXPECT_TRUE(heard.empty());
    // Two frames of equal length make the second due at 0.5.
    animate->update(0.6f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames.at(1)->getSpriteFrame());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]->target, sprite);
    EXPECT_EQ(heard[0]->userInfo, &played->getFrames().at(1)->getUserInfo());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);

    // The frame the sprite showed at the start comes back when the animation stops.
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(start));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
    // The listener's lambda refers to the local list heard, so it must be gone before this
    // function returns.
    dispatcher->removeEventListener(listener);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(AnimateTest, CloneDropsCallbackAndReverseCopiesFramesBackwards) {
    RecordingAnimate* animate = start(animation(3, 2));
    Animate* copy = animate->clone();
    copy->startWithTarget(node);
    // Runs the copy through to the end. The original was started but never updated, so an index in
    // the list could only come from a copied callback.
    copy->update(1.0f);
    EXPECT_TRUE(indices.empty());

    Animate* reversed = animate->reverse();
    const RefVector<AnimationFrame>& original = animate->getAnimation()->getFrames();
    const RefVector<AnimationFrame>& backwards = reversed->getAnimation()->getFrames();
    ASSERT_EQ(backwards.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Position i mirrors 2 - i: the first reversed frame corresponds to the last original one.
        // Both the animation frame and the sprite frame inside it must be new objects.
        EXPECT_NE(backwards.at(i), original.at(2 - i)); // copies, not the same frames
        EXPECT_NE(backwards.at(i)->getSpriteFrame(), original.at(2 - i)->getSpriteFrame());
    }
    EXPECT_FLOAT_EQ(reversed->getAnimation()->getDelayPerUnit(), 1.0f / 60.0f);
    EXPECT_EQ(reversed->getAnimation()->getLoops(), 2u);
}

TEST_F(AnimateTest, NullOrEmptyAnimationsAndTheEmptyCache) {
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // With no frames there is nothing to index, and a step must pass without showing any.
    RecordingAnimate* empty = start(animation(0, 1));
    empty->step(0.0f);
    EXPECT_TRUE(empty->shown.empty());
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("tile-break"), nullptr);
    // Makes the next getInstance() build a new cache, so the lookup of an empty name runs on a
    // fresh one. The second call leaves no instance behind for later tests.
    AnimationCache::destroyInstance();
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation(""), nullptr);
    AnimationCache::destroyInstance();
}

} // namespace
