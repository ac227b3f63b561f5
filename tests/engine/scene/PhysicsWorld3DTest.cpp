/*
 * Runs a 3D physics world over a fake dynamics world and fake bodies, and checks what reaches the
 * fakes and what returns to the nodes. The fixture hands each fake over to the engine object and
 * keeps a raw pointer to it. A test uses that pointer to set a velocity or contact manifolds
 * before step() and to read the recorded results afterwards. Those pointers own nothing and must
 * not be used once the pool is cleared in TearDown.
 */
#include "engine/scene/PhysicsWorld3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeDynamicsWorld.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/PhysicsComponent3D.h"
#include "engine/scene/PhysicsObject3D.h"

namespace engine::test {
namespace {

using Kind = PhysicsObject3D::PhysicsObjType;

class PhysicsWorld3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr null.
        auto fake = std::make_unique<FakeDynamicsWorld>();
        dynamics = fake.get();
        world = PhysicsWorld3D::create(std::move(fake));
    }
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Makes an object over a new fake body and adds it to the world. The body's address is written
    // out before ownership moves, and only if the caller passed somewhere to put it.
    PhysicsObject3D* object(Kind kind, FakeBody** body = nullptr)
    {
        auto made = std::make_unique<FakeBody>();
        if (body != nullptr) {
            *body = made.get();
        }
        PhysicsObject3D* result = PhysicsObject3D::create(kind, std::move(made));
        world->addPhysics3DObject(result);
        return result;
    }

    FakeDynamicsWorld* dynamics = nullptr;
    PhysicsWorld3D* world = nullptr;
};

TEST_F(PhysicsWorld3DTest, NodeGoesToTheBodyAndComesBackAfterTheStep)
{
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(10.0f, 0.0f, 0.0f));
    Node* node = Node::create();
    parent->addChild(node);
    node->setPosition3D(Vec3(1.0f, 2.0f, 3.0f));
    node->setScale(2.0f);

    FakeBody* body = nullptr;
    PhysicsObject3D* rigid = object(Kind::RIGID_BODY, &body);
    // At 60 units a second, a step of 1/60 s moves the body exactly 1 unit, so x goes from 11 to
    // 12.
    body->velocity = Vec3(60.0f, 0.0f, 0.0f);
    // The body sits one unit above the node.
    PhysicsComponent3D* component = PhysicsComponent3D::create(rigid, Vec3(0.0f, 1.0f, 0.0f));
    node->addComponent(component);
    world->addPhysics3DComponent(component);

    world->step(1.0f / 60.0f);
    // Stops the test here if no step was recorded, since the lines below index the first entry.
    ASSERT_EQ(dynamics->steps.size(), 1u);
    EXPECT_FLOAT_EQ(dynamics->steps[0].timeStep, 1.0f / 60.0f);
    EXPECT_EQ(dynamics->steps[0].maxSubSteps, 3);
    EXPECT_FLOAT_EQ(dynamics->steps[0].fixedTimeStep, 1.0f / 60.0f);
    // In: world (11, 2, 3) plus the offset, scale left out of the body's basis; moved by one.
    const Vec3 at = body->position();
    EXPECT_FLOAT_EQ(at.x, 12.0f);
    // 2 from the node plus 1 from the offset. An offset multiplied by the node's scale of 2 would
    // give 4.
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_FLOAT_EQ(body->transform.m[0], 1.0f);
    // Out: back in the parent's space, without the offset; the node keeps its own scale.
    const Vec3 back = node->getPosition3D();
    // The body at (12, 3, 3) less the offset is (12, 2, 3), and less the parent's 10 on x is (2,
    // 2, 3).
    EXPECT_NEAR(back.x, 2.0f, 1e-4f);
    EXPECT_NEAR(back.y, 2.0f, 1e-4f);
    EXPECT_NEAR(back.z, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
}

TEST_F(PhysicsWorld3DTest, GhostPairCallbackFollowsTheColliders)
{
    object(Kind::RIGID_BODY);
    world->step(0.0f);
    EXPECT_TRUE(dynamics->ghostCallbackChanges.empty()) << "rigid bodies alone need no ghost pairs";

    PhysicsObject3D* collider = object(Kind::COLLIDER);
    // Two steps with the collider present add a single true to the record: the callback is changed
    // when the need for it changes, not on every step.
    world->step(0.0f);
    world->step(0.0f);
    world->removePhysics3DObject(collider);
    world->step(0.0f);
    EXPECT_EQ(dynamics->ghostCallbackChanges, (std::vector<bool>{true, false}));
}

TEST_F(PhysicsWorld3DTest, CollisionCallbacksRunForTheFirstObjectThenTheSecond)
{
    FakeBody* bodyA = nullptr;
    FakeBody* bodyB = nullptr;
    FakeBody* bodyC = nullptr;
    PhysicsObject3D* a = object(Kind::RIGID_BODY, &bodyA);
    PhysicsObject3D* b = object(Kind::COLLIDER, &bodyB);
    object(Kind::RIGID_BODY, &bodyC);
    std::vector<std::string> calls;
    // Builds a callback that logs a name and its contact count, such as "b:2". The name is
    // captured by value because the parameter is gone by the time the callback runs; the log is
    // captured by reference so that both callbacks write to the same one.
    auto record = [&calls](const char* who) {
        return [&calls, who](const Physics3DCollisionInfo& info) {
            calls.push_back(std::string(who) + ":" + std::to_string(info.collisionPointList.size()));
        };
    };
    PhysicsCollisionDispatcher3D::ContactPoint point;
    point.worldNormalB = Vec3(0.0f, 1.0f, 0.0f);
    // Body B is listed first with two contacts, so b is called before a although a was added to
    // the world first. The second pair has no contacts, so it must not add a second call for a.
    dynamics->manifolds = {{bodyB, bodyA, {point, point}}, {bodyA, bodyC, {}}};

    world->step(0.0f);
    EXPECT_TRUE(calls.empty()) << "no object asks for collisions yet";

    a->setCollisionCallback(record("a"));
    b->setCollisionCallback(record("b"));
    world->step(0.0f);
    // The manifold's first body is A; the manifold without contacts reports nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST_F(PhysicsWorld3DTest, DebugLinesAreOneLineListWhileTheDrawerIsOn)
{
    object(Kind::RIGID_BODY);
    object(Kind::COLLIDER);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(true);
    ASSERT_TRUE(world->isDebugDrawEnabled());

    Renderer renderer;
    world->debugDraw(&renderer);
    const PhysicsDebugDrawer3D* drawer = world->getDebugDrawer();
    // Four vertices at two per line make two lines. Both share one command, so the renderer counts
    // one batch and not two.
    EXPECT_EQ(drawer->getVertices().size(), 4u);
    EXPECT_EQ(drawer->getVertices()[0].color, Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawer->getCommand().getPrimitiveType(), backend::PrimitiveType::LINE);
    EXPECT_EQ(drawer->getCommand().getVertexDrawCount(), 4u);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_EQ(renderer.getDrawnVertices(), 4u);

    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
}

TEST_F(PhysicsWorld3DTest, WorldWithoutADynamicsWorldDoesNothing)
{
    // With no dynamics world given, enabling debug drawing has no effect and a step must return
    // without using the null pointer.
    PhysicsWorld3D* empty = PhysicsWorld3D::create();
    empty->setDebugDrawEnable(true);
    empty->step(1.0f);
    EXPECT_FALSE(empty->isDebugDrawEnabled());
    EXPECT_EQ(empty->getDynamicsWorld(), nullptr);
}

}  // namespace
}  // namespace engine::test
