#include <gtest/gtest.h>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/modes/tempo/TempoMode.h"
#include "tests/game/board/LockMarkerSweep.h"
#include "tests/game/modes/tempo/TempoRunFixture.h"

namespace tempo_test {
namespace {

using engine::Rect;

// The mode label as it stands once it has popped in, whatever its scale in between.
Rect restingBoxOfLabel(const engine::Label* label)
{
    const engine::Size size = label->getContentSize();
    const engine::Vec2 centre = label->getParent()->localToWorld(label->getPosition());
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

// Tiles without moves in the middle columns of a finite run's board lock two rows and the two
// middle columns; the markers under the grid slide out and rest above the run's "finite" label,
// on a phone as narrow as the playable column and on a small phone.
TEST_F(TempoRunTest, LockMarkersUnderTheGridLeaveTheModeLabelClear)
{
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{390, 844}, Case{320, 568}}) {
        useFrameSize(c.width, c.height);
        LayoutMetrics::destroyInstance();
        TempoRunProbe* run = open(TempoMode::finite, TempoTrackType::vesk1, {"0,1#0,2,3", "1,2,3,0", "2,3,0,1", "3,0,1#0,2"});
        ASSERT_NE(run, nullptr);
        ASSERT_NE(run->_modeLabel, nullptr);
        run->updateLineIndicators();
        const Rect label = restingBoxOfLabel(run->_modeLabel);
        const auto sweeps = engine::test::sweepShownLockMarkers({&run->_rowLocks, &run->_columnLocks});
        ASSERT_EQ(sweeps.size(), 8u) << c.width;
        for (const engine::test::LockMarkerSweep& sweep : sweeps)
            EXPECT_FALSE(engine::test::overlaps(sweep.swept, label))
                << c.width << "x" << c.height << " marker at " << sweep.rest.origin.x << ", " << sweep.rest.origin.y;
    }
}

} // namespace
} // namespace tempo_test
