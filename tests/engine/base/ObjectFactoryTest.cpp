/*
 * Checks a factory that makes objects by type name. Constructing a TypeRecord registers its
 * creator with the shared factory, and createObject then looks the name up and runs that creator,
 * or returns null for an unknown name. The creators note which of them ran in one shared variable.
 */
#include "engine/base/ObjectFactory.h"

#include <gtest/gtest.h>

#include "tests/engine/base/TrackedRef.h"

using engine::ObjectFactory;

namespace {

// Number of the creator that ran last, set to 0 before each lookup so that an old value cannot
// pass for a new one.
int madeBy = 0;

engine::Ref* makeFirst() {
    madeBy = 1;
    return new TrackedRef();
}

engine::Ref* makeSecond() {
    madeBy = 2;
    return new TrackedRef();
}

class ObjectFactoryTest : public ::testing::Test {
protected:
    // The factory is shared by the whole process, so names registered elsewhere must go first.
    void SetUp() override { ObjectFactory::destroyInstance(); }
    void TearDown() override { ObjectFactory::destroyInstance(); }
};

TEST_F(ObjectFactoryTest, FirstRegistrationOfANameWins) {
    ObjectFactory::TypeRecord first("Layout", makeFirst);
    ObjectFactory::TypeRecord second("Layout", makeSecond);
    ObjectFactory::TypeRecord other("ListView", ObjectFactory::CreatorFunction([] {
                                        madeBy = 3;
                                        return static_cast<engine::Ref*>(new TrackedRef());
                                    }));

    struct Case {
        const char* name;
        int expectedMaker;
    };
    const Case cases[] = {{"Layout", 1}, {"ListView", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        madeBy = 0;
        engine::Ref* object = ObjectFactory::getInstance()->createObject(c.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(madeBy, c.expectedMaker);
        // The caller owns the new object's reference.
        object->release();
    }
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("PageView"), nullptr);
}

TEST_F(ObjectFactoryTest, DestroyedFactoryComesBackEmpty) {
    ObjectFactory::TypeRecord record("ScrollView", makeFirst);
    ObjectFactory* factory = ObjectFactory::getInstance();
    EXPECT_TRUE(factory->hasType("ScrollView"));

    ObjectFactory::destroyInstance();
    // The earlier record is still alive, but its registration went with the old factory.
    ObjectFactory::TypeRecord next("PageView", makeSecond);
    EXPECT_FALSE(ObjectFactory::getInstance()->hasType("ScrollView"));
    EXPECT_TRUE(ObjectFactory::getInstance()->hasType("PageView"));
}

} // namespace
