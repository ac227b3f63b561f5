#include <gtest/gtest.h>

#include "TextDataCheck.h"

namespace {

// A bad text resource stops the build with the line to look at.
TEST(TextDataCheck, NamesTheLineOfABadFile)
{
    struct Case {
        const char* name;
        const char* text;
        bool good;
        int line;
    };
    const Case cases[] = {
        {"tempo/vesk1-infinite.tempo", "{\n  \"levels\": [[0, 4]],\n  \"speedZones\": [1.0]\n}\n", true, 0},
        {"tempo/vesk1-finite.tempo", "{\n  \"levels\": [[0, 4]],\n  \"speedZones\": [1.0,]\n}\n", false, 3},
        // The tempo loader's corrections refuse a shipped file: a goal of 0, a zone of 0.
        {"tempo/vesk2-finite.tempo", "{\"levels\": [{\"speed\": 0, \"matches\": 0}]}", false, 1},
        {"tempo/vesk2-infinite.tempo", "{\"levels\": [{\"matches\": 4}], \"speedZones\": [0]}", false, 1},
        {"tempo/vesk3-finite.tempo", "{}", false, 1},
        {"en.lproj/localization.json", "{\n  \"menu_home\": \"Home\"\n  \"menu_options\": \"Options\"\n}", false, 3},
        {"de.lproj/localization.json", "{\"menu_home\": \"Start\"", false, 1},
        {"empty.json", "", false, 1},
        {"tut1.tilvan", "1,2,3,4\n", true, 0},
        {"notes.txt", "{ not json", true, 0},  // kinds without a check are copied as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int line = -1;
        std::string problem;
        EXPECT_EQ(datacheck::checkTextData(c.name, c.text, &line, &problem), c.good) << problem;
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(problem.empty(), c.good);
    }
}

} // namespace
