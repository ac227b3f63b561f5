/*
 * Steps a flat navigation mesh through fixed updates and checks what it leaves on the nodes:
 * positions walked, rotations, obstacle ids and the debug drawer's batches. The helpers place a
 * node, hang an agent on it, hand the agent to the mesh and run a number of equal steps. Moves and
 * obstacle changes take effect in update(), so a test changes something, steps, and then reads.
 * The walking tests build the mesh with false, and the tests that place obstacles build it with
 * true.
 */
#include "engine/scene/NavigationMesh.h"

#include <recastnavigation/DetourTileCache.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FlatNavMesh.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/NavMeshDebugDraw.h"
#include "engine/scene/NavigationAgent.h"
#include "engine/scene/NavigationObstacle.h"
#include "engine/scene/Node.h"

namespace engine::test {
namespace {

// Simulated seconds per update. A fixed value makes the walked distances independent of how fast
// the test runs.
constexpr float kStep = 1.0f / 30.0f;

class NavigationMeshTest : public ::testing::Test {
protected:
    // Emptying the pool drops the references that create() left there, so nodes and components of
    // one test do not pile up into the next.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    static Node* nodeAt(const Vec3& position)
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        return node;
    }

    // The agent is attached to its node before the mesh receives it, so it already has an owner
    // when it is added. Apart from the speed limit the parameters keep their defaults.
    static NavigationAgent* walker(NavigationMesh* mesh, Node* node, float maxSpeed)
    {
        NavigationAgentParam param;
        param.maxSpeed = maxSpeed;
        NavigationAgent* agent = NavigationAgent::create(param);
        node->addComponent(agent);
        mesh->addNavMeshAgent(agent);
        return agent;
    }

    static void steps(NavigationMesh* mesh, int count)
    {
        for (int i = 0; i < count; ++i) {
            mesh->update(kStep);
        }
    }
};

TEST_F(NavigationMeshTest, AgentWalksToItsDestinationAndSyncsBackToItsNode)
{
    NavigationMesh* mesh = makeFlatMesh(false);
    ASSERT_NE(mesh, nullptr);
    Node* node = nodeAt(Vec3(2.0f, 0.0f, 2.0f));
    NavigationAgent* agent = walker(mesh, node, 3.5f);
    // A negative id would mean that the mesh did not take the agent, and the walk below would
    // prove nothing.
    ASSERT_GE(agent->getAgentID(), 0);

    std::vector<float> times;
    // The callback collects the total time it is handed, which the checks below use to see when
    // counting starts and that it goes on.
    agent->move(Vec3(15.0f, 0.0f, 15.0f), [&times](NavigationAgent*, float total) { times.push_back(total); });
    steps(mesh, 1);
    EXPECT_EQ(agent->getState(), NavigationAgent::STATE_WALKING);
    // The diagonal is about 18.4 units, which takes about 5.3 seconds at 3.5 units per second.
    // These 240 steps are 8 seconds, so there is time left to speed up and slow down.
    steps(mesh, 240);

    const Vec3 reached = node->getPosition3D();
    EXPECT_NEAR(reached.x, 15.0f, 0.5f);
    EXPECT_NEAR(reached.z, 15.0f, 0.5f);
    ASSERT_GE(times.size(), 2u);
    // The first total is one step long, so time counts from the first update after move() and
    // includes that update.
    EXPECT_FLOAT_EQ(times.front(), kStep);
    EXPECT_GT(times.back(), times.front());
    // It turned from its reference axis (z) towards the diagonal it walked.
    EXPECT_FALSE(node->getRotationQuat() == Quaternion::IDENTITY);
}

TEST_F(NavigationMeshTest, SlowAgentKeepsItsRotation)
{
    NavigationMesh* mesh = makeFlatMesh(false);
    ASSERT_NE(mesh, nullptr);
    Node* node = nodeAt(Vec3(2.0f, 0.0f, 2.0f));
    NavigationAgent* agent = walker(mesh, node, 0.25f);
    const Quaternion before = node->getRotationQuat();
    agent->move(Vec3(2.0f, 0.0f, 12.0f));
    // Sixty steps are 2 seconds, so at 0.25 units per second the agent covers at most 0.5 of the
    // 10 units and is still under way when it is checked.
    steps(mesh, 60);
    EXPECT_GT(node->getPosition3D().z, 2.05f) << "it walks";
    // The comparison is exact on purpose: a slow agent's rotation has to be left alone, not merely
    // changed a little.
    EXPECT_EQ(node->getRotationQuat(), before);
}

TEST_F(NavigationMeshTest, ObstacleMovedAlongOneAxisIsAddedAgainWhereItStands)
{
    NavigationMesh* mesh = makeFlatMesh(true);
    ASSERT_NE(mesh, nullptr);
    Node* node = nodeAt(Vec3(5.0f, 0.0f, 5.0f));
    NavigationObstacle* obstacle = NavigationObstacle::create(1.0f, 2.0f);
    node->addComponent(obstacle);
    mesh->addNavMeshObstacle(obstacle);
    steps(mesh, 2);
    // The id serves as the obstacle's identity: a new id after a step means that the mesh removed
    // the obstacle and added another.
    const unsigned int first = obstacle->getObstacleID();
    ASSERT_NE(mesh->getTileCache()->getObstacleByRef(first), nullptr);

    steps(mesh, 2);
    EXPECT_EQ(obstacle->getObstacleID(), first) << "standing still keeps the obstacle";

    // Only x changes and z stays at 5, so a move has to be noticed when a single coordinate
    // differs.
    node->setPosition3D(Vec3(7.0f, 0.0f, 5.0f));
    steps(mesh, 1);
    const unsigned int moved = obstacle->getObstacleID();
    EXPECT_NE(moved, first);
    const dtTileCacheObstacle* old = mesh->getTileCache()->getObstacleByRef(first);
    // The old reference still resolves after one step because removal is a request that the tile
    // cache works off later; its state tells that it has begun.
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->state, DT_OBSTACLE_REMOVING) << "the old one is on its way out";
    const dtTileCacheObstacle* now = mesh->getTileCache()->getObstacleByRef(moved);
    ASSERT_NE(now, nullptr);
    EXPECT_FLOAT_EQ(now->cylinder.pos[0], 7.0f);
    EXPECT_FLOAT_EQ(now->cylinder.pos[2], 5.0f);
    // The obstacle follows the node and not the other way round, so the node's position must come
    // through the update unchanged.
    EXPECT_EQ(node->getPosition3D(), Vec3(7.0f, 0.0f, 5.0f));
}

// Turns channels of 0 to 255 into floats. The results are compared with ==, so the division has to
// yield the very floats that the drawer stores.
Color4F colorOf(int r, int g, int b, int a)
{
    return Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

TEST_F(NavigationMeshTest, DebugDrawBatchesAndColours)
{
    NavigationMesh* mesh = makeFlatMesh(true);
    ASSERT_NE(mesh, nullptr);
    Node* standing = nodeAt(Vec3(5.0f, 0.0f, 5.0f));
    NavigationObstacle* obstacle = NavigationObstacle::create(1.0f, 2.0f);
    standing->addComponent(obstacle);
    mesh->addNavMeshObstacle(obstacle);
    walker(mesh, nodeAt(Vec3(12.0f, 0.0f, 12.0f)), 3.5f);
    mesh->setOffMeshConnections({{Vec3(1.0f, 0.0f, 1.0f), Vec3(3.0f, 0.0f, 1.0f), 0.5f, 1}});
    steps(mesh, 2);

    Renderer renderer;
    mesh->debugDraw(&renderer);
    // The flag is off until it is set, so this call must leave the drawer without batches.
    EXPECT_TRUE(mesh->getDebugDrawer().getBatches().empty()) << "nothing is drawn while the flag is off";

    mesh->setDebugDrawEnable(true);
    mesh->debugDraw(&renderer);
    const NavMeshDebugDraw& draw = mesh->getDebugDrawer();
    const auto& batches = draw.getBatches();
    const auto& vertices = draw.getVertices();
    // Guards the fixed indexes 0 to 2 used below; a shorter list would be read out of range.
    ASSERT_GE(batches.size(), 6u);

    // The obstacle (still being placed: the test's tile cache has no tiles to rebuild) is a
    // filled cylinder, then its wire in the colour halved.
    EXPECT_EQ(batches[0].type, backend::PrimitiveType::TRIANGLE);
    EXPECT_TRUE(batches[0].depthWrite);
    // Its sides are shaded; the cap has the colour itself.
    const auto hasColour = [&vertices](const NavMeshDebugDraw::Batch& batch, const Color4F& colour) {
        // A batch is a half-open run, start to end, of indexes into the one shared vertex list.
        return std::any_of(vertices.begin() + static_cast<std::ptrdiff_t>(batch.start),
                           vertices.begin() + static_cast<std::ptrdiff_t>(batch.end),
                           [&colour](const NavMeshDebugDraw::Vertex& v) { return v.color == colour; });
    };
    EXPECT_TRUE(hasColour(batches[0], colorOf(255, 255, 0, 128)));
    EXPECT_EQ(batches[1].type, backend::PrimitiveType::LINE);
    // Halving truncates, 255 / 2 = 127, and leaves the alpha at 128.
    EXPECT_EQ(vertices[batches[1].start].color, colorOf(127, 127, 0, 128));
    // The mesh itself is drawn without depth writes.
    EXPECT_FALSE(batches[2].depthWrite);

    // The last batch is the off-mesh link: lines of width 2, its arc in its own colour.
    const NavMeshDebugDraw::Batch& links = batches.back();
    EXPECT_EQ(links.type, backend::PrimitiveType::LINE);
    EXPECT_FLOAT_EQ(links.size, 2.0f);
    EXPECT_EQ(vertices[links.start].color, colorOf(0, 0, 0, 64));
    EXPECT_EQ(vertices[links.end - 1].color, colorOf(192, 0, 128, 192));

    // The agent: a circle of (0, 0, 0, 32) at its feet, line width 2.
    bool agentCircle = false;
    // The agent's batch has no fixed place in the list, so it is searched for by line width and by
    // the colour of its first vertex.
    for (const auto& batch : batches) {
        agentCircle = agentCircle || (batch.type == backend::PrimitiveType::LINE && batch.size == 2.0f &&
                                      vertices[batch.start].color == colorOf(0, 0, 0, 32));
    }
    EXPECT_TRUE(agentCircle);

    // One command per batch with vertices, each drawing its own run of the shared vertices.
    unsigned int drawn = 0;
    // Commands and batches share their index, so an empty batch is skipped here without shifting
    // the ones after it.
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (batches[i].end == batches[i].start) {
            continue;
        }
        const CustomCommand& command = *draw.getCommands()[i];
        EXPECT_EQ(command.getPrimitiveType(), batches[i].type) << i;
        EXPECT_EQ(command.getVertexDrawStart(), batches[i].start) << i;
        EXPECT_EQ(command.getVertexDrawCount(), batches[i].end - batches[i].start) << i;
        ++drawn;
    }
    EXPECT_EQ(renderer.getDrawnBatches(), drawn);
    // The sum equals the length of the list, so no vertex is left out or drawn twice.
    EXPECT_EQ(renderer.getDrawnVertices(), vertices.size());
}

}  // namespace
}  // namespace engine::test
