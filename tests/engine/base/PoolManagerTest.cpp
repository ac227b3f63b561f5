/*
 * Checks the manager that keeps a stack of autorelease pools. An autoreleased object goes to the
 * current pool, which gives up one reference to it when cleared or destroyed. Asking for the
 * manager creates it on demand, so it can be destroyed and used again within a test. Each tracked
 * object adds its number to a list as it dies, which shows both how often and in what order.
 */
#include "engine/base/PoolManager.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "tests/engine/base/TrackedRef.h"

using engine::AutoreleasePool;
using engine::PoolManager;

namespace {

class PoolManagerTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::destroyInstance(); }
};

TEST_F(PoolManagerTest, FirstUseMakesTheEnginePool) {
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getName(), "engine autorelease pool");
    pool->clear();
    // Clearing empties the pool but leaves it in place as the current one.
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), pool);
}

TEST_F(PoolManagerTest, DestroyReleasesPendingObjectsOnceAndAutoreleaseMakesAFreshManager) {
    std::vector<int> deaths;
    TrackedRef* held = new TrackedRef(&deaths, 1);
    // With this second reference the object outlives the pool's single release, leaving a count of
    // 1.
    held->retain();
    held->autorelease();
    (new TrackedRef(&deaths, 2))->autorelease();

    PoolManager::destroyInstance();
    EXPECT_EQ(deaths, std::vector<int>{2});
    EXPECT_EQ(held->getReferenceCount(), 1u);

    TrackedRef* next = new TrackedRef(&deaths, 3);
    next->autorelease();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    EXPECT_EQ(pool->getName(), "engine autorelease pool");
    EXPECT_EQ(pool->getPendingCount(), 1u);
    EXPECT_TRUE(pool->contains(next));
    EXPECT_FALSE(pool->contains(held));

    held->release();
    pool->clear();
    // The held object dies by its direct release, before the clear that ends the third.
    EXPECT_EQ(deaths, (std::vector<int>{2, 1, 3}));
}

// A destroyed pool has no next clear: what its releases autorelease must still be released.
TEST_F(PoolManagerTest, DestroyDrainsObjectsAutoreleasedByDyingObjects) {
    std::vector<int> deaths;
    TrackedRef* late = new TrackedRef(&deaths, 2);
    TrackedRef* early = new TrackedRef(&deaths, 1);
    // Runs while the pool is already letting go of its objects, so the late one arrives in the
    // middle of the drain.
    early->onDestroy = [late] { late->autorelease(); };
    early->autorelease();

    PoolManager::destroyInstance();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST_F(PoolManagerTest, NewPoolBecomesCurrentAndLeavesTheStackWhereItStands) {
    AutoreleasePool* base = PoolManager::getInstance()->getCurrentPool();
    // The constructor puts the pool on the manager's stack by itself.
    auto* middle = new AutoreleasePool("middle");
    auto* top = new AutoreleasePool("top");
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), top);

    std::vector<int> deaths;
    (new TrackedRef(&deaths, 1))->autorelease();
    EXPECT_EQ(top->getPendingCount(), 1u);

    // Taken out from beneath the top, which must stay current.
    delete middle;
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), top);
    delete top;
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), base);
}

} // namespace
