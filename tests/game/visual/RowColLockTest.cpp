/*
 * Checks the markers that sit beside a locked row or column: where they rest, how they slide in
 * over 0.25 s and when they click. Time passes only through the update calls, so the positions
 * along the slide can be checked at chosen moments. A sink set for the length of a test collects
 * the sound numbers in a list instead of playing them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/ui/UISound.h"
#include "game/visual/RowColLock.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class RowColLockTest : public BuiltArtFrameTest<64, 64> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest<64, 64>::SetUp();
        // The sink holds a pointer to this fixture, so TearDown has to put the previous one back
        // before the fixture is destroyed.
        _previousSink = UISound::setSink([this](int id, bool) { sounds.push_back(id); });
    }

    void TearDown() override
    {
        UISound::setSink(_previousSink);
        BuiltArtFrameTest<64, 64>::TearDown();
    }

    // Grid at (100, 50), tiles 60, gap 4; the board keeps its markers hidden until a line locks.
    static RowColLock* make(bool row, int side, int index)
    {
        auto* lock = new RowColLock(row, side, index, 0.5f, 100, 50, 60, 4);
        lock->autorelease();
        lock->setVisible(false);
        return lock;
    }

    // The marker is the lock's first child; position, rotation and colour are read from it, not
    // from the lock.
    static Node* markerOf(RowColLock* lock) { return lock->getChildren().at(0); }

    std::vector<int> sounds;

private:
    UISound::Sink _previousSink;
};

TEST_F(RowColLockTest, MarkersRestBesideTheirLineTurnedOutwards)
{
    struct Case {
        bool row;
        int side, index;
        Vec2 rest;
        float rotation;
    };
    // Tiles are counted at 60 apart: the line's middle is index x 60 + 30, so index 2 gives 150.
    // The marker rests 12 outside the 240-wide grid, on the side given by the sign. The upward
    // turn is stored as 360 and compared as such, not as 0.
    for (const Case& c : {Case{true, 1, 0, {100 + 240 + 12, 50 + 30}, 90}, Case{true, -1, 2, {100 - 12, 50 + 150}, -90},
             Case{false, 1, 3, {100 + 210, 50 + 240 + 12}, 360}, Case{false, -1, 1, {100 + 90, 50 - 12}, 180}}) {
        RowColLock* lock = make(c.row, c.side, c.index);
        Node* marker = markerOf(lock);
        EXPECT_EQ(marker->getPosition(), c.rest) << c.row << c.side << c.index;
        EXPECT_FLOAT_EQ(marker->getRotation(), c.rotation);
        EXPECT_EQ(marker->getAnchorPoint(), Vec2(0.5f, 0));
        // 6 layout units tall at the lock's scale of 0.5: small beside a tile of 60.
        EXPECT_FLOAT_EQ(marker->getContentSize().height * marker->getScale(), 6 * 0.5f);
        EXPECT_EQ(marker->getColor(), Color3B(0, 0, 0));
    }
}

TEST_F(RowColLockTest, AShownMarkerSlidesOutOvershootsDipsAndRests)
{
    RowColLock* lock = make(true, 1, 0);
    Node* marker = markerOf(lock);
    const float restX = 352;
    lock->setShown(true);
    EXPECT_TRUE(lock->isVisible());
    // The slide starts 24 inside the rest position, at 328. It reaches 360 after 0.15 s, dips to
    // 350 at 0.225 s and comes to rest at 352 after 0.25 s.
    EXPECT_FLOAT_EQ(marker->getPositionX(), restX - 6 * 4);
    lock->update(0.15f);
    EXPECT_NEAR(marker->getPositionX(), restX + 2 * 4, 0.05);
    lock->update(0.075f);
    EXPECT_NEAR(marker->getPositionX(), restX - 0.5f * 4, 0.1);
    // Showing it again changes nothing: the slide goes on from where it was.
    lock->setShown(true);
    EXPECT_NEAR(marker->getPositionX(), restX - 0.5f * 4, 0.1);
    lock->update(0.025f);
    EXPECT_FLOAT_EQ(marker->getPositionX(), restX);
    EXPECT_FLOAT_EQ(marker->getPositionY(), 80);
    lock->setShown(false);
    EXPECT_FALSE(lock->isVisible());
}

TEST_F(RowColLockTest, ABurstOfMarkersClicksOnceWhenTheFirstSettles)
{
    std::vector<RowColLock*> locks = {make(true, 1, 0), make(true, -1, 0), make(false, 1, 2), make(false, -1, 2)};
    for (RowColLock* lock : locks)
        lock->setShown(true);
    // At 0.2 s the slides are still under way, so nothing may sound yet. The next 0.1 s takes all
    // four past 0.25 s, and still only one click is heard.
    for (RowColLock* lock : locks)
        lock->update(0.2f);
    EXPECT_TRUE(sounds.empty());
    for (RowColLock* lock : locks)
        lock->update(0.1f);
    EXPECT_EQ(sounds, std::vector<int>{RowColLock::kSettleSound});
    // The next burst clicks again.
    locks[0]->setShown(false);
    locks[0]->setShown(true);
    locks[0]->update(0.3f);
    // The list is not cleared between the bursts, so it holds the first click and the new one.
    EXPECT_EQ(sounds, (std::vector<int>{70, 70}));
}

}  // namespace
}  // namespace engine::test
