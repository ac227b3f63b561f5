/*
 * Checks how group commands get and give back render queue ids. A group takes an id from the
 * manager when built and returns it when destroyed; the manager calls the fixture's function for a
 * new queue only when no returned id is waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"

namespace engine {
namespace {

class GroupCommandTest : public ::testing::Test {
protected:
    void TearDown() override { manager->release(); }

    int queues = 1;  // queue 0 is the renderer's main queue
    GroupCommandManager* manager = new GroupCommandManager([this] { return queues++; });
};

TEST_F(GroupCommandTest, ReleasedIdsAreReusedLastFirst)
{
    auto a = std::make_unique<GroupCommand>(manager);
    auto b = std::make_unique<GroupCommand>(manager);
    auto c = std::make_unique<GroupCommand>(manager);
    EXPECT_EQ(a->getRenderQueueID(), 1);
    EXPECT_EQ(c->getRenderQueueID(), 3);
    EXPECT_EQ(c->getType(), RenderCommand::Type::GROUP_COMMAND);

    c->init(2.0f);
    EXPECT_EQ(c->getRenderQueueID(), 3);
    EXPECT_EQ(c->getGlobalOrder(), 2.0f);

    // Ids 1 and 3 come back in that order, so 3 goes out first, then 1. With none left, the next
    // group gets new queue 4 and the counter stands at 5.
    a.reset();
    c.reset();
    EXPECT_FALSE(manager->isGroupIDInUse(3));
    GroupCommand d(manager);
    GroupCommand e(manager);
    EXPECT_EQ(d.getRenderQueueID(), 3);
    EXPECT_EQ(e.getRenderQueueID(), 1);
    GroupCommand f(manager);
    EXPECT_EQ(f.getRenderQueueID(), 4);
    EXPECT_EQ(queues, 5);
}

TEST_F(GroupCommandTest, AnIdReleasedTwiceGoesToOneGroupOnly)
{
    const int id = manager->acquireGroupID();
    manager->releaseGroupID(id);
    manager->releaseGroupID(id);
    // 42 was never handed out.
    manager->releaseGroupID(42);
    GroupCommand first(manager);
    GroupCommand second(manager);
    EXPECT_EQ(first.getRenderQueueID(), id);
    EXPECT_NE(second.getRenderQueueID(), id);
}

}  // namespace
}  // namespace engine
