/*
 * Pins the reference counting rules: an object is born with one reference, retain and release move
 * the count, and autorelease queues a release that runs when the current pool is cleared. Tracked
 * objects record their deaths in a vector, so the tests can tell when and in which order
 * destruction happened. The pool is reached through a shared manager that the fixture destroys
 * after each test. The final test covers the script engine holder, which has no engine to offer.
 */
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScriptEngineManager.h"
#include "tests/engine/base/TrackedRef.h"

using engine::PoolManager;

namespace {

class RefTest : public ::testing::Test {
protected:
    // The manager is shared state, so it is dropped after each test to keep pending entries from
    // reaching the next one.
    void TearDown() override { PoolManager::destroyInstance(); }

    static void clearPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(RefTest, NewObjectStartsWithOneReferenceAndTheNextId) {
    TrackedRef* first = new TrackedRef();
    TrackedRef* second = new TrackedRef();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    // Ids are handed out in sequence, which holds here because nothing else is created between the
    // two objects.
    EXPECT_EQ(second->getObjectId(), first->getObjectId() + 1);
    first->release();
    second->release();
}

TEST_F(RefTest, RetainAndReleaseCountAndTheLastReleaseDestroysOnce) {
    std::vector<int> deaths;
    TrackedRef* object = new TrackedRef(&deaths);
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    object->release();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(deaths.size(), 1u);
}

// Each pending pool entry costs one reference at the clear, whatever else holds the object.
TEST_F(RefTest, ClearReleasesOncePerPendingEntry) {
    struct Case {
        int retains;
        int autoreleases;
        bool survives;
        unsigned countAfter;
    };
    // The count after the clear is 1 + retains - autoreleases: two of each leaves 1, three retains
    // and one autorelease leave 3, and a result of 0 means the object died.
    const Case cases[] = {
        {0, 1, false, 0},
        {1, 2, false, 0},
        {2, 2, true, 1},
        {1, 1, true, 1},
        {3, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "retains " << c.retains << ", autoreleases " << c.autoreleases);
        std::vector<int> deaths;
        TrackedRef* object = new TrackedRef(&deaths);
        for (int i = 0; i < c.retains; ++i) {
            object->retain();
        }
        for (int i = 0; i < c.autoreleases; ++i) {
            EXPECT_EQ(object->autorelease(), object);
        }
        EXPECT_EQ(object->getReferenceCount(), 1u + c.retains) << "autorelease must not change the count";
        EXPECT_TRUE(deaths.empty());

        clearPool();

        EXPECT_EQ(deaths.size(), c.survives ? 0u : 1u);
        if (c.survives) {
            EXPECT_EQ(object->getReferenceCount(), c.countAfter);
            // Survivors still hold references that the pool knows nothing of, so the test drops
            // them before the final clear.
            for (unsigned i = 0; i < c.countAfter; ++i) {
                object->release();
            }
        }
        // A leftover entry would release an object that is already destroyed.
        clearPool();
        EXPECT_EQ(deaths.size(), 1u) << "a second clear must not touch the object again";
    }
}

TEST_F(RefTest, ObjectAutoreleasedDuringClearDiesAtTheNextClear) {
    std::vector<int> deaths;
    TrackedRef* late = new TrackedRef(&deaths, 2);
    TrackedRef* early = new TrackedRef(&deaths, 1);
    // This runs inside the clear, while the pool is working through its entries. The new entry has
    // to wait in the pending list for the next clear instead of joining the batch being released.
    early->onDestroy = [late] { late->autorelease(); };
    early->autorelease();

    clearPool();
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_TRUE(PoolManager::getInstance()->getCurrentPool()->contains(late));

    clearPool();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST_F(RefTest, ClearReleasesInTheOrderObjectsWereAdded) {
    std::vector<int> deaths;
    for (int tag = 0; tag < 5; ++tag) {
        (new TrackedRef(&deaths, tag))->autorelease();
    }
    clearPool();
    EXPECT_EQ(deaths, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RefTest, PoolKeepsWorkingAfterItsFirstClear) {
    // Clearing the still empty pool first means the thousand additions go into whatever list a
    // clear leaves behind.
    clearPool();
    std::vector<int> deaths;
    for (int i = 0; i < 1000; ++i) {
        (new TrackedRef(&deaths, i))->autorelease();
    }
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), 1000u);
    clearPool();
    EXPECT_EQ(deaths.size(), 1000u);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getPendingCount(), 0u);
}

TEST_F(RefTest, ScriptHooksStayInert) {
    EXPECT_EQ(engine::ScriptEngineManager::currentScriptKind(), 0);
    // The script kind is read before and after the holder exists, and is 0 both times. A holder
    // fetched after a destroy is again without an engine, and the last destroy is needed because
    // the fixture only cleans up the pool manager.
    engine::ScriptEngineManager* holder = engine::ScriptEngineManager::getInstance();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getScriptEngine(), nullptr);
    EXPECT_EQ(engine::ScriptEngineManager::currentScriptKind(), 0);
    engine::ScriptEngineManager::destroyInstance();
    EXPECT_EQ(engine::ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    engine::ScriptEngineManager::destroyInstance();
}

} // namespace
