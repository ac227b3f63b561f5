/*
 * Checks a vector that holds one reference for each of its entries, through construction, copying,
 * moving, editing and destruction. Tests create tracked objects through the fixture, put them into
 * vectors, and then drop the creation references so that the vectors alone decide who lives. The
 * recorded deaths then show what was released and in what order. Raw pointers kept by a test stay
 * valid only while some vector still holds the object.
 */
#include "engine/base/RefVector.h"

#include <gtest/gtest.h>

#include "tests/engine/base/TrackedRef.h"

using engine::RefVector;

namespace {

// Objects owned only by the vectors under test: the fixture drops its own references, so
// every death is the vector's doing.
class RefVectorTest : public ::testing::Test {
protected:
    TrackedRef* make(int tag) {
        auto* object = new TrackedRef(&deaths, tag);
        owned.push_back(object);
        return object;
    }
    // Hands the fixture's creation references over, leaving the vectors as the only owners.
    void dropCreatorReferences() {
        // Clearing the list afterwards keeps a second call from releasing the same objects again.
        for (TrackedRef* object : owned) {
            object->release();
        }
        owned.clear();
    }
    // Turns the vector into positions within all by comparing pointers, so an expected order can
    // be written as plain numbers. An entry that is not in all is left out of the result.
    static std::vector<int> tags(const RefVector<TrackedRef>& vector, const std::vector<TrackedRef*>& all) {
        std::vector<int> result;
        for (TrackedRef* object : vector) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (all[i] == object) {
                    result.push_back(static_cast<int>(i));
                }
            }
        }
        return result;
    }

    std::vector<int> deaths;
    std::vector<TrackedRef*> owned;
};

TEST_F(RefVectorTest, HoldsOneReferencePerEntryAndReleasesInOrderWhenDestroyed) {
    {
        TrackedRef* a = make(0);
        TrackedRef* b = make(1);
        RefVector<TrackedRef> vector{a, b, make(2)};
        vector.pushBack(a);
        // A null is ignored, so the size stays at the four entries a, b, the third object and a
        // again.
        vector.pushBack(nullptr);
        EXPECT_EQ(vector.size(), 4u);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        dropCreatorReferences();
        EXPECT_TRUE(deaths.empty());
    }
    // Entries are released front to back. The first one only takes a from 2 to 1, so a dies last,
    // at its second entry.
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 0}));
}

TEST_F(RefVectorTest, CopiesRetainAndMovesTransferOwnership) {
    TrackedRef* a = make(0);
    TrackedRef* b = make(1);
    RefVector<TrackedRef> original{a, b};
    {
        RefVector<TrackedRef> copy(original);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        RefVector<TrackedRef> assigned;
        // Gives the assignment something to release. If the old entry leaked, b would end at 5
        // instead of 4: creation, original, copy and assigned.
        assigned.pushBack(b);
        assigned = original;
        RefVector<TrackedRef>& same = assigned;
        // Assigning a vector to itself must neither lose its entries nor retain them twice.
        assigned = same;
        EXPECT_TRUE(assigned.equals(original));
        EXPECT_EQ(a->getReferenceCount(), 4u);
        EXPECT_EQ(b->getReferenceCount(), 4u);
    }
    EXPECT_EQ(a->getReferenceCount(), 2u);

    RefVector<TrackedRef> moved(std::move(original));
    // A move hands the references over without touching the counts and leaves the source empty.
    EXPECT_TRUE(original.empty());
    RefVector<TrackedRef> moveAssigned;
    moveAssigned.pushBack(make(2));
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.size(), 2u);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    dropCreatorReferences();
    // Move assignment released the old entry, so object 2 had only its creation reference left and
    // died with it, while a and b live on in the vector.
    EXPECT_EQ(deaths, std::vector<int>{2});
    moveAssigned.clear();
    EXPECT_EQ(deaths, (std::vector<int>{2, 0, 1}));
}

TEST_F(RefVectorTest, EditsKeepOrderAndReleaseWhatLeaves) {
    std::vector<TrackedRef*> all;
    for (int tag = 0; tag < 5; ++tag) {
        all.push_back(make(tag));
    }
    RefVector<TrackedRef> vector;
    vector.pushBack(all[0]);
    vector.pushBack(all[1]);
    vector.pushBack(all[2]);
    vector.insert(1, all[3]);                   // 0 3 1 2
    vector.insert(99, all[4]);                  // ignored: past the end
    EXPECT_EQ(tags(vector, all), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(vector.getIndex(all[1]), 2);
    EXPECT_EQ(vector.getIndex(all[4]), -1);
    EXPECT_TRUE(vector.contains(all[3]));
    EXPECT_EQ(vector.front(), all[0]);
    EXPECT_EQ(vector.back(), all[2]);
    EXPECT_EQ(vector.at(1), all[3]);

    vector.swap(all[0], all[2]);                // 2 3 1 0
    vector.swap(1, 2);                          // 2 1 3 0
    vector.reverse();                           // 0 3 1 2
    EXPECT_EQ(tags(vector, all), (std::vector<int>{0, 3, 1, 2}));

    vector.pushBack(all[3]);                    // 0 3 1 2 3
    // With the flag set, both entries of the object go, at positions 1 and 4.
    vector.eraseObject(all[3], true);           // 0 1 2
    vector.replace(0, all[4]);                  // 4 1 2
    vector.erase(vector.begin() + 1);           // 4 2
    vector.popBack();                           // 4
    EXPECT_EQ(tags(vector, all), std::vector<int>{4});

    dropCreatorReferences();
    // The vector had already let go of 0 to 3, so they die as the fixture releases them, in
    // creation order. An entry removed without a release would be missing here.
    EXPECT_EQ(deaths, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(all[4]->getReferenceCount(), 1u);
    vector.clear();
    EXPECT_EQ(deaths, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Children removing siblings from their destructors must find the vector in a sound state.
TEST_F(RefVectorTest, DestructorRunByARemovalSeesAConsistentVector) {
    TrackedRef* a = make(0);
    TrackedRef* b = make(1);
    TrackedRef* c = make(2);
    RefVector<TrackedRef> vector{a, b, c};
    // Runs in the middle of eraseObject(a) and edits the same vector. The entry therefore has to
    // leave the vector before its reference is dropped, or this nested erase would work on a list
    // that still holds a dying object.
    a->onDestroy = [&vector, a, c] {
        EXPECT_EQ(vector.getIndex(a), -1) << "released while still in the vector";
        vector.eraseObject(c);
    };
    dropCreatorReferences();

    vector.eraseObject(a);
    EXPECT_EQ(deaths, (std::vector<int>{0, 2}));
    ASSERT_EQ(vector.size(), 1u);
    EXPECT_EQ(vector.at(0), b);

    // Clear must likewise empty the vector before it releases the entries.
    b->onDestroy = [&vector] { EXPECT_TRUE(vector.empty()); };
    vector.clear();
    EXPECT_EQ(deaths, (std::vector<int>{0, 2, 1}));
}

} // namespace
