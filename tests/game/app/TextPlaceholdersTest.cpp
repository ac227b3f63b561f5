/*
 * Checks the two placeholder functions on short texts: one puts the value in as it is, the other
 * wraps each inserted value in highlight tags and leaves the text around it alone.
 */
#include <gtest/gtest.h>

#include "game/app/TextPlaceholders.h"

namespace {

TEST(TextPlaceholders, EveryMarkerIsReplacedLeftToRightAndValuesAreNotSearchedAgain)
{
    struct Case {
        const char* text;
        const char* value;
        const char* plain;
    };
    // The value that is itself the marker shows why scanning must resume after the inserted text:
    // searching it again would find a marker each time and never finish. An unclosed marker stays
    // as it is.
    const Case cases[] = {
        {"reach [x] to unlock", "Bronze III", "reach Bronze III to unlock"},
        {"[x] and [x]", "7", "7 and 7"},
        {"no marker here", "7", "no marker here"},
        {"[x][x]", "[x]", "[x][x]"},
        {"", "7", ""},
        {"[x", "7", "[x"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(replacePlaceholder(each.text, "[x]", each.value), each.plain) << each.text;
    EXPECT_EQ(replacePlaceholderHighlighted("at [x], then [x]", "[x]", "Gold"),
              "at <b><c>Gold</c></b>, then <b><c>Gold</c></b>");
    EXPECT_EQ(replacePlaceholder("[x]", "", "7"), "[x]") << "an empty marker matches nothing";
}

} // namespace
