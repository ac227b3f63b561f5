#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/board/PromptRoom.h"

namespace {

using engine::Rect;

struct RoomCase {
    std::string name;
    Rect words;
    std::optional<float> rise;
};

// A band from 100 up to 400 with a label low in it and, off to the right, a badge near its top.
PromptRoom bandWithLabelAndBadge()
{
    PromptRoom room(100.0f, 400.0f);
    room.keepClearOf(Rect(150.0f, 150.0f, 100.0f, 20.0f), 5.0f);  // the label: 145 to 175 up, 145 to 255 across
    room.keepClearOf(Rect(300.0f, 350.0f, 50.0f, 30.0f), 5.0f);   // the badge: 345 to 385 up, 295 to 355 across
    return room;
}

// Words in the way move by the least that clears them, into a gap as tall as they are: up off
// the label, down off it when that is nearer and the gap under it holds them; the badge is in
// the way only of words in its columns, and none go past the band's top. Words clear of both
// stay.
TEST(PromptRoomTest, WordsMoveByTheLeastThatClearsThem)
{
    const RoomCase cases[] = {
        {"clear of both", Rect(160.0f, 200.0f, 80.0f, 60.0f), 0.0f},
        {"their foot on the label", Rect(160.0f, 170.0f, 80.0f, 60.0f), 5.0f},
        {"their head in the label, down the nearer way", Rect(160.0f, 120.0f, 80.0f, 30.0f), -5.0f},
        {"too tall for the gap under it", Rect(160.0f, 140.0f, 80.0f, 60.0f), 35.0f},
        {"under the badge in its columns", Rect(280.0f, 330.0f, 40.0f, 60.0f), -45.0f},
        {"beside the badge, up to the band's top", Rect(200.0f, 330.0f, 40.0f, 80.0f), -10.0f},
        {"taller than any gap", Rect(160.0f, 150.0f, 150.0f, 200.0f), std::nullopt},
    };
    const PromptRoom room = bandWithLabelAndBadge();
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<float> rise = room.riseToClear(c.words);
        ASSERT_EQ(rise.has_value(), c.rise.has_value());
        if (rise) {
            EXPECT_FLOAT_EQ(*rise, *c.rise);
            Rect moved = c.words;
            moved.origin.y += *rise;
            EXPECT_FALSE(room.isInTheWay(moved));
        }
    }
}

// Words taller than every gap in their columns go to the middle of the tallest, for shrinking
// to its height; a box out of their columns takes no room from them.
TEST(PromptRoomTest, WordsTallerThanEveryGapGoToTheTallest)
{
    const PromptRoom room = bandWithLabelAndBadge();
    const Rect words(160.0f, 150.0f, 150.0f, 200.0f);
    ASSERT_TRUE(room.isInTheWay(words));
    const PromptRoom::Gap tallest = room.tallestGap(words);
    EXPECT_FLOAT_EQ(tallest.height, 170.0f);  // 175 up to the badge at 345
    EXPECT_FLOAT_EQ(tallest.rise, (175.0f + 345.0f) / 2 - 250.0f);

    const Rect narrow(160.0f, 150.0f, 80.0f, 300.0f);
    EXPECT_FLOAT_EQ(room.tallestGap(narrow).height, 225.0f);  // 175 up to the band's top
}

} // namespace
