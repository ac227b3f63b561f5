// The text tool's reading of counting texts: each language gives the plural forms its rules
// use for whole numbers, no others, and only for keys that count something.
#include <gtest/gtest.h>

#include "LocSource.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>

namespace {

using tilvan::test::TempDir;

// A source folder of one counting key and one plain key, with the language files given.
std::string readPluralSource(const TempDir& folder, const std::map<std::string, std::string>& languages,
                             loc::SourceTable* table)
{
    std::ofstream(folder / "keys.txt") << "levels | [x] | plural | a count\n"
                                          "title | | | a title\n";
    for (const auto& [code, text] : languages)
        std::ofstream(folder / (code + ".txt")) << text;
    std::string problem;
    return loc::readSourceTable(folder.str(), table, &problem) ? "" : problem;
}

TEST(LocPluralForms, EachLanguageGivesTheFormsOfItsRules)
{
    const std::string english = "levels = [x] levels\nlevels#one = [x] level\ntitle = title\n";
    struct Case {
        const char* code;
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"ru", "levels = [x] a\nlevels#one = [x] b\nlevels#few = [x] c\nlevels#many = [x] d\ntitle = t\n", ""},
        {"ja", "levels = [x]レベル\ntitle = t\n", ""},
        {"ru", "levels = [x] a\nlevels#one = [x] b\nlevels#many = [x] d\ntitle = t\n", "no \"few\" form for \"levels\""},
        {"ja", "levels = [x]レベル\nlevels#one = [x]\ntitle = t\n", "the language has no \"one\" form"},
        {"ja", "levels = [x]レベル\ntitle = t\ntitle#one = t\n", "\"title\" has no plural forms"},
        {"ja", "levels = [x]レベル\nlevels#other = [x]\ntitle = t\n", "\"other\" is no plural form"},
        // French has a "many" form for millions: allowed, not asked for.
        {"fr", "levels = [x] niveaux\nlevels#one = [x] niveau\nlevels#many = [x] de niveaux\ntitle = t\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + ": " + c.text);
        TempDir folder;
        loc::SourceTable table;
        const std::string problem = readPluralSource(folder, {{"en", english}, {c.code, c.text}}, &table);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }

    TempDir folder;
    loc::SourceTable table;
    ASSERT_EQ(readPluralSource(folder, {{"en", english}, {"en-GB", "@base en\ntitle = title\n"}}, &table), "");
    const nlohmann::json british = nlohmann::json::parse(loc::localisationJson(table, *table.language("en-GB")));
    EXPECT_EQ(british, (nlohmann::json{{"levels", "[x] levels"}, {"levels#one", "[x] level"}, {"title", "title"}}))
        << "a base gives its forms too";
    TempDir missing;
    EXPECT_NE(readPluralSource(missing, {{"en", "levels = [x] levels\ntitle = title\n"}}, &table).find("no \"one\" form"),
              std::string::npos);
}

} // namespace
