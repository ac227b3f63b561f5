#include <gtest/gtest.h>

#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"
#include "engine/core/ActionManager.h"
#include "engine/core/FadeIn.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/TransitionFade.h"
#include "tests/engine/core/DirectorFixture.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {
namespace {

constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kCurtain = {255, 0, 255, 255};

class TransitionFadeTest : public SceneFrameFixture {
protected:
    // A logging scene filled with one opaque colour.
    Scene* colouredScene(const char* name, const Pixel& colour)
    {
        Scene* scene = LoggingPlainScene::create(name, &log);
        scene->addChild(LayerColor::createWithColor(Color4B(colour[0], colour[1], colour[2], 255)));
        return scene;
    }

    Node* curtain(Scene* transition) const { return transition->getChildByTag(TransitionFade::kCurtainTag); }

    bool firstDispatcherOn() const { return director->getEventDispatcher()->isEnabled(); }
    bool secondDispatcherOn() const { return director->getSecondEventDispatcher()->isEnabled(); }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
};

// With steps of 0.25 s: the transition enters at the first frame, its fade takes its first
// tick at the second and reaches full opacity half a second later; the scenes swap behind the
// opaque curtain, it fades out over the incoming scene, and one scheduler tick after that the
// incoming scene replaces the transition.
TEST_F(TransitionFadeTest, FadeOfOneSecondCoversTheSwapAndHandsOverToTheIncomingScene)
{
    constexpr float kStep = 0.25f;
    Scene* outgoing = colouredScene("A", kRed);
    outgoing->retain();  // to watch it after the transition lets it go
    EXPECT_EQ(show(outgoing).at(0, 0), kRed);
    Scene* incoming = colouredScene("B", kBlue);
    TransitionFade* fade = TransitionFade::create(1.0f, incoming, Color3B(255, 0, 255));
    EXPECT_EQ(fade->getCurtainColor(), Color4B(255, 0, 255, 0));
    EXPECT_EQ(fade->getOutScene(), outgoing);
    take();

    director->replaceScene(fade);
    frame(kStep);
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(take(), (Log{"A:outStarted", "B:enter"}));
    ASSERT_NE(curtain(fade), nullptr);
    EXPECT_EQ(curtain(fade)->getOpacity(), 0);
    EXPECT_FALSE(incoming->isVisible());
    EXPECT_EQ(readDrawable().at(0, 0), kRed);
    EXPECT_FALSE(firstDispatcherOn());
    EXPECT_TRUE(secondDispatcherOn());

    frame(kStep);  // the fade's first tick
    frame(kStep);
    EXPECT_GT(curtain(fade)->getOpacity(), 0);
    EXPECT_LT(curtain(fade)->getOpacity(), 255);

    frame(kStep);  // 0.5 s into the fade
    EXPECT_EQ(curtain(fade)->getOpacity(), 255);
    const Image covered = readDrawable();
    EXPECT_EQ(covered.count(kCurtain), kWidth * kHeight) << "the curtain is opaque";
    EXPECT_FALSE(firstDispatcherOn());

    frame(kStep);
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_FALSE(outgoing->isVisible());
    const Pixel halfway = readDrawable().at(0, 0);
    EXPECT_GT(halfway[0], 0) << "the curtain fades out over the incoming scene";
    EXPECT_GT(halfway[2], 0);

    frame(kStep);  // the curtain has gone; the replacement is scheduled
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(firstDispatcherOn());

    frame(kStep);
    EXPECT_EQ(director->getRunningScene(), incoming);
    EXPECT_EQ(take(), (Log{"A:exit", "B:inFinished", "A:cleanup"}));
    EXPECT_TRUE(firstDispatcherOn());
    EXPECT_TRUE(secondDispatcherOn());
    EXPECT_TRUE(outgoing->isVisible()) << "made visible again once handed over";
    EXPECT_FALSE(outgoing->isRunning());
    EXPECT_EQ(outgoing->getReferenceCount(), 1u) << "the transition let the outgoing scene go";
    outgoing->release();
    EXPECT_EQ(readDrawable().count(kBlue), kWidth * kHeight);

    for (int i = 0; i < 3; ++i) {
        frame(kStep);
    }
    EXPECT_TRUE(take().empty()) << "the incoming scene entered and finished its entry once each";
}

// A fade can be left half-way: the program ends during it, or the game changes scene again
// before it is over. Nothing of it may stay behind: a node whose action stays in the action
// manager is held by it, and holds the action manager and the scheduler in turn, so none of
// them is ever freed. The curtain's fade is such an action, and so is whatever either scene
// still has running.
TEST_F(TransitionFadeTest, AFadeLeftHalfWayLeavesNothingRunningBehind)
{
    struct Case {
        const char* leftBy;
        void (*leave)(Director*, Scene* next);
        Log lifecycle;
    };
    const Case cases[] = {
        {"the program ending", [](Director* d, Scene*) { d->restartDirector(); },
         {"A:exit", "B:exit", "A:cleanup", "B:cleanup"}},
        {"another scene change", [](Director* d, Scene* next) {
             d->replaceScene(next);
             d->mainLoopWithDelta(0.1f);
         },
         {"A:exit", "B:exit", "A:cleanup", "B:cleanup", "C:enter", "C:inFinished"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftBy);
        // A node of a scene that runs a long action, held here to watch it.
        auto busyNode = [](Scene* scene) {
            Node* node = Node::create();
            scene->addChild(node);
            node->runAction(FadeIn::create(100.0f));
            node->retain();
            return node;
        };
        Scene* outgoing = colouredScene("A", kRed);
        Node* outgoingNode = busyNode(outgoing);
        show(outgoing);
        Scene* incoming = colouredScene("B", kBlue);
        Node* incomingNode = busyNode(incoming);
        TransitionFade* fade = TransitionFade::create(1.0f, incoming, Color3B(0, 0, 0));
        director->replaceScene(fade);
        frame(0.1f);
        frame(0.1f);
        Node* fading = curtain(fade);
        ASSERT_NE(fading, nullptr);
        fading->retain();
        ASSERT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(fading), 1);
        Scene* next = colouredScene("C", kBlue);
        take();

        c.leave(director, next);
        EXPECT_EQ(take(), c.lifecycle);
        for (Node* node : {fading, outgoingNode, incomingNode}) {
            EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(node), 0);
            EXPECT_EQ(node->getReferenceCount(), 1u) << "only this test still holds it";
            node->release();
        }
    }
}

TEST_F(TransitionFadeTest, FadeWithNoRunningSceneEntersAnEmptyOutgoingScene)
{
    Scene* incoming = colouredScene("B", kBlue);
    TransitionFade* fade = TransitionFade::create(1.0f, incoming, Color3B(0, 0, 0));
    Scene* outgoing = fade->getOutScene();
    ASSERT_NE(outgoing, nullptr);
    EXPECT_NE(outgoing, incoming);
    EXPECT_TRUE(outgoing->isRunning()) << "it can run actions";
    EXPECT_TRUE(fade->isInSceneOnTop());
}

} // namespace
} // namespace engine::test
