/*
 * Exercises a reference-holding array that is a plain struct driven by free functions, so the
 * tests read its count, capacity and items directly. Tracked objects write their tag into a list
 * when they die, which lets the tests check both lifetime and order of release. The fixture
 * separates objects it co-owns from objects that only the array keeps alive. Tests that need
 * several arrays make local ones and free them themselves.
 */
#include "engine/base/RefArray.h"

#include <gtest/gtest.h>

#include "tests/engine/base/TrackedRef.h"

using namespace engine;

namespace {

class RefArrayTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The array lets go first, while the fixture's own references still keep the made objects
        // alive. The pointer may be null here, either because a test never created an array or
        // because it already freed it.
        refArrayFree(array);
        for (TrackedRef* object : owned) {
            object->release();
        }
    }
    // Objects whose creation reference the fixture keeps until the end of the test.
    TrackedRef* make(int tag) {
        owned.push_back(new TrackedRef(&deaths, tag));
        return owned.back();
    }
    // Objects the array alone keeps alive.
    TrackedRef* appendOwnedByArray(int tag) {
        auto* object = new TrackedRef(&deaths, tag);
        refArrayAppend(array, object);
        // Append took its own reference, so this leaves the count at one. The returned pointer is
        // valid only as long as the array holds the object.
        object->release();
        return object;
    }

    RefArray* array = nullptr;
    std::vector<int> deaths;
    std::vector<TrackedRef*> owned;
};

TEST_F(RefArrayTest, CapacityStartsAtSevenOrAsAskedAndDoubles) {
    struct Case {
        std::int64_t requested;
        std::int64_t count;
        std::int64_t extra;
        std::int64_t capacityAfter;
    };
    // Asking for 0 gives 7 slots. With 7 used and 10 more wanted, 17 are needed, so 7 doubles to
    // 14 and then 28; from 1 slot, a need of 101 doubles up to 128. A need of exactly 7 does not
    // grow.
    const Case cases[] = {
        {0, 0, 0, 7},   {3, 0, 0, 3},   {0, 7, 10, 28}, {0, 0, 7, 7},
        {0, 0, 8, 14},  {0, 3, 5, 14},  {1, 1, 100, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "create(" << c.requested << "), count " << c.count << ", extra " << c.extra);
        RefArray* subject = refArrayCreate(c.requested);
        EXPECT_EQ(subject->count, 0);
        subject->count = c.count; // slots are only counted, never read, by the capacity code
        refArrayEnsureExtraCapacity(subject, c.extra);
        EXPECT_EQ(subject->capacity, c.capacityAfter);
        // No slot was ever filled, so the count must return to zero before the free, which would
        // otherwise release garbage pointers.
        subject->count = 0;
        refArrayFree(subject);
        EXPECT_EQ(subject, nullptr);
    }
}

TEST_F(RefArrayTest, AppendRetainsAndGrowsWhenFull) {
    array = refArrayCreate(0);
    for (int tag = 0; tag < 8; ++tag) {
        refArrayAppend(array, make(tag));
    }
    EXPECT_EQ(array->count, 8);
    // The eighth append finds all 7 slots taken and doubles them.
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(owned[0]->getReferenceCount(), 2u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(array->items[i], owned[static_cast<std::size_t>(i)]);
    }
}

TEST_F(RefArrayTest, IndexOfFindsTheFirstSamePointer) {
    array = refArrayCreate(0);
    TrackedRef* a = make(0);
    TrackedRef* b = make(1);
    EXPECT_EQ(refArrayIndexOf(array, a), -1);
    refArrayAppend(array, b);
    refArrayAppend(array, a);
    refArrayAppend(array, a);
    // The array holds b, a, a, so the lower of the two matches is returned.
    EXPECT_EQ(refArrayIndexOf(array, a), 1);
    EXPECT_EQ(refArrayIndexOf(array, make(2)), -1);
    EXPECT_TRUE(refArrayContains(array, b));
    EXPECT_FALSE(refArrayContains(array, owned.back()));
}

TEST_F(RefArrayTest, RemoveAtKeepsOrderAndReleasesOnlyWhenAsked) {
    struct Case {
        std::int64_t index;
        bool release;
        std::vector<int> remaining;
    };
    // Index 3 is one past the end: nothing is removed or released, even though a release is asked
    // for.
    const Case cases[] = {
        {0, true, {1, 2}}, {2, true, {0, 1}}, {1, false, {0, 2}}, {3, true, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", release " << c.release);
        std::vector<int> local;
        RefArray* subject = refArrayCreate(3);
        std::vector<TrackedRef*> objects;
        for (int tag = 0; tag < 3; ++tag) {
            objects.push_back(new TrackedRef(&local, tag));
            refArrayAppend(subject, objects.back());
        }
        TrackedRef* removed = c.index < 3 ? objects[static_cast<std::size_t>(c.index)] : nullptr;

        refArrayRemoveAt(subject, c.index, c.release);

        ASSERT_EQ(subject->count, static_cast<std::int64_t>(c.remaining.size()));
        for (std::size_t i = 0; i < c.remaining.size(); ++i) {
            EXPECT_EQ(subject->items[i], objects[static_cast<std::size_t>(c.remaining[i])]);
        }
        if (removed != nullptr) {
            // Each object starts with a creation reference and the array's. Removal without
            // release hands the array's reference to the caller, who must drop it or the object
            // would outlive the loop.
            EXPECT_EQ(removed->getReferenceCount(), c.release ? 1u : 2u);
            if (!c.release) {
                removed->release();
            }
        }
        refArrayFree(subject);
        for (TrackedRef* object : objects) {
            object->release();
        }
        EXPECT_EQ(local.size(), 3u);
    }
}

TEST_F(RefArrayTest, FreeReleasesLastToFirstAndNullsThePointer) {
    array = refArrayCreate(0);
    for (int tag = 0; tag < 4; ++tag) {
        appendOwnedByArray(tag);
    }
    // Freeing nulls the fixture's pointer, so the callback needs its own. The struct must stay
    // allocated until the last entry is released; when entry 1 dies, only entry 0 is still
    // counted.
    RefArray* alias = array;
    TrackedRef* second = static_cast<TrackedRef*>(alias->items[1]);
    // Each dying entry must see itself already gone from the count.
    second->onDestroy = [alias] { EXPECT_EQ(alias->count, 1); };

    refArrayFree(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(deaths, (std::vector<int>{3, 2, 1, 0}));
    // Freeing a null array does nothing.
    refArrayFree(array);
}

} // namespace
