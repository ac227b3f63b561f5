/*
 * Checks how LocManager finds its texts: which table a language code opens, how plural forms, line
 * breaks and markup are applied on the way out, and which font the result is drawn in. The tests
 * write small tables into the fixture's resources folder, then make a manager, which loads English
 * on construction, and switch it to other languages. The order matters, because a table has to
 * exist before the manager loads it. The locale variables, which decide the system language, are
 * cleared before each test and put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color3B.h"
#include "engine/base/PoolManager.h"
#include "engine/base/StringUtils.h"
#include "engine/content/Label.h"
#include "engine/platform/TextShaper.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LocManager.h"
#include "tests/game/app/LocFixture.h"

namespace tilvan::test {
namespace {

using engine::Color3B;
using engine::ui::RichElement;
using engine::ui::RichElementText;
using engine::ui::RichText;

class LocManagerTest : public LocFixture {
protected:
    // Labels and rich texts are held by the autorelease pool, so the tests use them as plain
    // pointers and do not delete them. They go here, before the base class takes its set-up down.
    void TearDown() override
    {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        LocFixture::TearDown();
    }

    // Collects the text runs of a rich text in order, leaving out other kinds of elements. The
    // type is checked before each cast, since the cast itself checks nothing.
    static std::vector<RichElementText*> texts(RichText* rich)
    {
        std::vector<RichElementText*> found;
        // A null rich text gives an empty list, so a test fails on the expected number of runs
        // instead of crashing.
        if (rich == nullptr)
            return found;
        for (RichElement* element : rich->getElements())
            if (element->getType() == RichElement::Type::TEXT)
                found.push_back(static_cast<RichElementText*>(element));
        return found;
    }
};

TEST_F(LocManagerTest, EnglishAnswersUntilALanguageLoadsThenOnlyThatLanguage)
{
    // The German table lacks onlyEnglish, and count is a number here but a string there, so both
    // keys show whether a lookup still reaches the English table.
    writeTable("en", R"({"greeting": "Hello", "onlyEnglish": "Only", "count": 3, "two": "a <br> b"})");
    writeTable("de", R"({"greeting": "Hallo", "count": "drei"})");
    LocManager manager;
    EXPECT_EQ(manager.getLanguage(), "en");
    EXPECT_EQ(manager.getText("greeting"), "Hello");
    EXPECT_EQ(manager.getText("count"), "") << "a value that is not a string";
    // A value of the wrong type counts as missing, so the caller's fallback is used.
    EXPECT_EQ(manager.getText("count", "fb"), "fb");
    EXPECT_EQ(manager.getText("two"), "a\nb") << "line breaks are applied on lookup";

    manager.setLanguage("de");
    EXPECT_EQ(manager.getLanguage(), "de");
    EXPECT_EQ(manager.getText("greeting"), "Hallo");
    EXPECT_EQ(manager.getText("count"), "drei");
    EXPECT_EQ(manager.getText("onlyEnglish"), "") << "no per-key fallback to English";
    EXPECT_EQ(manager.getText("missing", "fallback"), "fallback");
    EXPECT_EQ(manager.getText("missing"), "");
}

// A count picks its form by the language's plural rules; a form the table lacks is the key's
// own text, which is the form for every other count.
TEST_F(LocManagerTest, CountsPickTheirPluralFormByTheLanguagesRules)
{
    struct Case {
        const char* code;
        std::int64_t count;
        const char* category;
    };
    // Russian shows why a test for 1 is not enough: 1 and 21 are "one", 11 is "many", 3 and 22 are
    // "few". Polish treats 21 as "many". Arabic uses all six categories, while Japanese, Chinese
    // and Korean answer "other", as does an empty code.
    const Case rules[] = {
        {"en", 1, "one"},   {"en", 0, "other"}, {"en", 2, "other"},  {"en-GB", 1, "one"},  {"fr", 0, "one"},
        {"fr", 2, "other"}, {"pt-BR", 0, "one"}, {"ru", 1, "one"},    {"ru", 3, "few"},    {"ru", 5, "many"},
        {"ru", 11, "many"}, {"ru", 21, "one"},  {"ru", 22, "few"},   {"pl", 1, "one"},    {"pl", 4, "few"},
        {"pl", 21, "many"}, {"ar", 0, "zero"},  {"ar", 2, "two"},    {"ar", 3, "few"},    {"ar", 11, "many"},
        {"ar", 100, "other"}, {"ja", 1, "other"}, {"zh-Hant", 1, "other"}, {"ko", 2, "other"}, {"", 1, "other"},
    };
    for (const Case& c : rules)
        EXPECT_EQ(IOSUtilities::getPluralCategory(c.code, c.count), c.category) << c.code << " " << c.count;

    // A form is stored under the key, a # and the category. English 1 looks up clear#one; 2 is
    // "other", for which the table has no entry, so the text of clear itself is used.
    writeTable("en", R"({"clear": "clear [x] levels", "clear#one": "clear [x] level"})");
    writeTable("ru", R"({"clear": "ещё [x] уровня", "clear#one": "ещё [x] уровень", "clear#few": "ещё [x] уровня",
                         "clear#many": "ещё [x] уровней"})");
    writeTable("ja", R"({"clear": "あと[x]レベル"})");
    LocManager manager;
    EXPECT_EQ(manager.getPluralText("clear", 1), "clear [x] level");
    EXPECT_EQ(manager.getPluralText("clear", 2), "clear [x] levels");
    EXPECT_EQ(manager.getText("clear"), "clear [x] levels");
    manager.setLanguage("ru");
    // 21 is "one" in Russian, so the singular form is right although the count is not 1.
    EXPECT_EQ(manager.getPluralText("clear", 21), "ещё [x] уровень");
    EXPECT_EQ(manager.getPluralText("clear", 3), "ещё [x] уровня");
    EXPECT_EQ(manager.getPluralText("clear", 5), "ещё [x] уровней");
    manager.setLanguage("ja");
    // Japanese has no form for 1, so the lookup ends at the key's own text; the fallback below is
    // used only if that is missing too.
    EXPECT_EQ(manager.getPluralText("clear", 1), "あと[x]レベル");
    EXPECT_EQ(manager.getPluralText("missing", 1, "fb"), "fb");
}

TEST_F(LocManagerTest, MissingOrBrokenTablesGiveEmptyTextsAndSaySo)
{
    // A text cut off in the middle of a string, and below it valid JSON whose root is an array
    // instead of an object. Neither gives a table.
    writeTable("de", "{\"greeting\": \"Hal");
    writeTable("fr", "[\"not\", \"a\", \"table\"]");
    testing::internal::CaptureStderr();
    // No English table has been written, so the constructor itself has to report the missing file.
    LocManager manager;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no localization file for language \"en\""), std::string::npos) << log;
    EXPECT_EQ(manager.getText("greeting"), "");

    // The three ways to fail: broken JSON, a root of the wrong kind and, for "it", no file at all.
    for (const char* code : {"de", "fr", "it"}) {
        testing::internal::CaptureStderr();
        // A message counts whichever stream it is written to, so both are captured.
        testing::internal::CaptureStdout();
        manager.setLanguage(code);
        log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        EXPECT_FALSE(log.empty()) << code;
        EXPECT_EQ(manager.getLanguage(), code) << "a shipped language whose file fails still becomes the language";
        EXPECT_EQ(manager.getText("greeting", "fb"), "fb") << code;
    }
}

TEST_F(LocManagerTest, LineBreakMarkers)
{
    // The spaces around a marker go only if there is one on each side: "a <br> b" loses both, "a
    // <br>b" keeps its one. In "a <br> <br> b" the first marker uses up the space between the two,
    // so the second keeps the space after it. A pair written without a space between them is
    // treated as one marker.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a <br> b", "a\nb"},        {"a <br><br> b", "a\n\nb"},     {"a <br>b", "a \nb"},
        {"a <br> <br> b", "a\n\n b"}, {"<br><br>", "\n\n"},          {"a<br>b <br>", "a\nb \n"},
        {"no breaks", "no breaks"},   {"<br <br> >", "<br\n>"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        LocManager::replaceLineBreaks(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST_F(LocManagerTest, ReplaceAllNeverSearchesWhatItInserted)
{
    // Each a becomes two, giving six. If the inserted text were searched again, there would always
    // be another a and the loop would not end.
    std::string text = "aaa";
    replaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    text = "xyx";
    // An empty search text would match at every position; it leaves the text as it is.
    replaceAll(text, "", "z");
    EXPECT_EQ(text, "xyx");
}

TEST_F(LocManagerTest, CjkAndArabicCodesByTheirFirstTwoLetters)
{
    for (const char* code : {"ja", "ko-KR", "zh-Hant", "zh-Hans", "ar", "ar-EG"})
        EXPECT_TRUE(LocManager::isCjkOrArabic(code)) << code;
    // Upper case does not match, a single letter is too short to decide, and "aj" has the letters
    // of "ja" in the wrong order.
    for (const char* code : {"j", "", "en", "JA", "fr-CA", "aj"})
        EXPECT_FALSE(LocManager::isCjkOrArabic(code)) << code;
}

TEST_F(LocManagerTest, FontStylesPickTheirFiles)
{
    const char* const expected[] = {"Ubuntu-Bold.ttf",         "Ubuntu-BoldItalic.ttf",   "Ubuntu-Light.ttf",
                                    "Ubuntu-LightItalic.ttf",  "Ubuntu-MediumItalic.ttf", "Ubuntu-Regular.ttf"};
    // The style is an index into the six files; a number outside 0 to 5 gives the bold face of
    // style 0.
    for (int style = 0; style <= 5; ++style)
        EXPECT_STREQ(LocManager::fontFileForStyle(style), expected[style]) << style;
    EXPECT_STREQ(LocManager::fontFileForStyle(-1), "Ubuntu-Bold.ttf");
    EXPECT_STREQ(LocManager::fontFileForStyle(6), "Ubuntu-Bold.ttf");
}

// Japanese, Korean, Chinese and Arabic have no italics: their labels and rich texts, bold runs
// included, draw the italic styles upright. Other languages keep the table above.
TEST_F(LocManagerTest, LanguagesWithoutItalicsDrawTheItalicStylesUpright)
{
    struct Style {
        LocManager::FontStyle style;
        const char* slanted;
        const char* upright;
    };
    // Medium italic has no upright medium among the files, so it falls to the regular face. Style
    // 7 is out of range and gives bold in every language.
    const Style styles[] = {
        {0, "Ubuntu-Bold.ttf", "Ubuntu-Bold.ttf"},
        {1, "Ubuntu-BoldItalic.ttf", "Ubuntu-Bold.ttf"},
        {2, "Ubuntu-Light.ttf", "Ubuntu-Light.ttf"},
        {3, "Ubuntu-LightItalic.ttf", "Ubuntu-Light.ttf"},
        {4, "Ubuntu-MediumItalic.ttf", "Ubuntu-Regular.ttf"},
        {5, "Ubuntu-Regular.ttf", "Ubuntu-Regular.ttf"},
        {7, "Ubuntu-Bold.ttf", "Ubuntu-Bold.ttf"},
    };
    const struct {
        const char* code;
        bool upright;
    } languages[] = {
        {"ja", true},  {"ko", true},  {"zh-Hans", true}, {"zh-Hant", true}, {"ar", true},
        {"ar-EG", true}, {"en", false}, {"fr", false},     {"fr-CA", false}, {"", false},
    };
    for (const auto& language : languages) {
        for (const Style& s : styles) {
            const std::string expected = language.upright ? s.upright : s.slanted;
            SCOPED_TRACE(std::string(language.code) + " style " + std::to_string(s.style));
            EXPECT_EQ(LocManager::fontFileForLanguage(s.style, language.code), expected);
            EXPECT_STREQ(LocManager::fontFileForStyle(s.style), s.slanted) << "the table itself stays";

            // The same style is passed for plain and bold text, so both runs must come out in the
            // same file.
            const std::vector<RichElementText*> runs =
                texts(LocManager::buildRichText(language.code, "a <b>b</b>", s.style, s.style, Color3B(), Color3B(), 10.0f));
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[0]->getFontName(), expected);
            EXPECT_EQ(runs[1]->getFontName(), expected) << "the bold face";
            // The label's font is compared only for the languages drawn upright, where it is a
            // system font name.
            if (language.upright) {
                engine::Label* label = LocManager::createLabelForLanguage("x", s.style, language.code, 10.0f);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getSystemFontName(), expected);
            }
        }
    }
}

// The rank's "III" in a light italic line of Japanese, Chinese, Korean or Arabic, shaped as the
// label's bitmap is: it comes from an upright face, for the CJK languages the face that draws the
// script's letters; the Arabic face has no Latin letters, so there the face asked for draws it.
TEST_F(LocManagerTest, LatinNumeralsAmongCjkAndArabicLettersStandUpright)
{
    std::vector<std::string> paths = utils->getSearchPaths();
    // The fixture has a resources folder of its own without the game's fonts; the real folder is
    // added behind it so that the Ubuntu files are found.
    paths.push_back(TILVAN_RESOURCES_DIR);
    utils->setSearchPaths(paths);
    struct Case {
        const char* language;
        const char* text;
        char32_t scriptLetter;
        bool numeralInScriptFace;
    };
    const Case cases[] = {
        {"ja", "次のランク：タイル職人 III", U'ラ', true},
        {"zh-Hans", "下一段位：青铜 III", U'段', true},
        {"ko", "다음 랭크: 브론즈 III", U'랭', true},
        {"ar", "التالي: برونز III", U'ب', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Style 3 is light italic, so the label has to ask for the upright light face instead.
        engine::Label* label = LocManager::createLabelForLanguage(c.text, 3, c.language, 32.0f);
        ASSERT_NE(label, nullptr);
        engine::TextShaper shaper;
        ASSERT_TRUE(shaper.setFont(label->getSystemFontName()));
        ASSERT_TRUE(shaper.setText(label->getString()));
        // The size is that of the label, and the box is far larger than the line needs.
        shaper.layout(32.0f, 10000.0f, 10000.0f);
        // Face 0 is the font that was asked for; higher numbers are faces taken in for letters it
        // lacks.
        EXPECT_EQ(std::filesystem::path(shaper.getFaceFile(0)).filename(), "Ubuntu-Light.ttf")
            << "the game's own face, found as the game finds it";
        EXPECT_FALSE(shaper.isItalic(0));

        std::u32string letters;
        // A glyph's cluster is used as an index into the text's code points, so the UTF-8 text is
        // widened first; indexing its bytes would hit the wrong letters.
        ASSERT_TRUE(engine::StringUtils::utf8ToUtf32(c.text, letters));
        int scriptFace = -1;
        std::vector<int> numeralFaces;
        for (const auto& line : shaper.getLines()) {
            for (const auto& glyph : line.glyphs) {
                if (letters[glyph.cluster] == c.scriptLetter)
                    scriptFace = glyph.face;
                if (letters[glyph.cluster] == U'I')
                    numeralFaces.push_back(glyph.face);
            }
        }
        // Fails on 0, where the game's own face would draw the script, and also on -1, which means
        // that the letter was not found.
        ASSERT_GT(scriptFace, 0) << "a stand-in face draws the script";
        ASSERT_EQ(numeralFaces.size(), 3u);
        for (int face : numeralFaces) {
            EXPECT_FALSE(shaper.isItalic(face)) << shaper.getFaceFile(face);
            EXPECT_LT(shaper.getFaceWeight(face), 600) << "a light line is not drawn bold";
            // In the CJK lines the numeral must share the face of the script letter; in the Arabic
            // line it must come from face 0.
            EXPECT_EQ(face, c.numeralInScriptFace ? scriptFace : 0) << shaper.getFaceFile(face);
        }
    }
}

TEST_F(LocManagerTest, GameTagsBecomeFontElements)
{
    std::string text = "x <b>bold</b> <c>hi</c>";
    LocManager::replaceBoldTags(text, LocManager::fontFileForStyle(0));
    LocManager::replaceColorTags(text, Color3B(255, 0, 128));
    // The colour is written as two hex digits for each part: 255 is ff, 0 is 00 and 128 is 80.
    EXPECT_EQ(text, "x <font face='Ubuntu-Bold.ttf'>bold</font> <font color='#ff0080'>hi</font>");

    // Style 5 is for the plain text and style 1 for the bold run; the first colour is the base,
    // the second is for the text in the c tags.
    RichText* rich = LocManager::buildRichText("en", "plain <b>bold</b><c>lit</c> <br> end", 5, 1,
                                               Color3B(1, 2, 3), Color3B(255, 0, 128), 17.0f);
    ASSERT_NE(rich, nullptr);
    const std::vector<RichElementText*> runs = texts(rich);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]->getText(), "plain ");
    EXPECT_EQ(runs[0]->getFontName(), "Ubuntu-Regular.ttf");
    EXPECT_EQ(runs[0]->getColor(), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(runs[0]->getFontSize(), 17.0f);
    EXPECT_FALSE(runs[0]->isUseSystemFont());
    EXPECT_EQ(runs[1]->getText(), "bold");
    EXPECT_EQ(runs[1]->getFontName(), "Ubuntu-BoldItalic.ttf");
    EXPECT_EQ(runs[2]->getText(), "lit");
    EXPECT_EQ(runs[2]->getColor(), Color3B(255, 0, 128));
    // The break had a space on each side, so both are gone and the newline opens the last run.
    EXPECT_EQ(runs[3]->getText(), "\nend");

    RichText* japanese = LocManager::buildRichText("ja", "x", 0, 0, Color3B(), Color3B(), 10.0f);
    ASSERT_EQ(texts(japanese).size(), 1u);
    // Japanese asks for a system font, unlike the English runs above, although the style is chosen
    // in the same way.
    EXPECT_TRUE(texts(japanese)[0]->isUseSystemFont());
}

TEST_F(LocManagerTest, MarkupThatDoesNotParseShowsLocErrorInTheSameStyle)
{
    // A tag left open, a closing tag without its opening, crossed tags and a tag that is cut off.
    for (const char* markup : {"<b>open", "a </c> b", "<b>x</c></c>", "<unknown"}) {
        EXPECT_EQ(LocManager::buildRichText("en", markup, 2, 0, Color3B(9, 8, 7), Color3B(), 21.0f), nullptr)
            << markup;
        // buildRichText leaves a failure to its caller as null, while this call puts a visible
        // text in its place. Its result can therefore be used without a null check after a parse
        // error.
        RichText* rich = LocManager::createRichTextForLanguage("zh-Hans", markup, 2, 0, Color3B(9, 8, 7),
                                                               Color3B(), 21.0f);
        const std::vector<RichElementText*> runs = texts(rich);
        ASSERT_EQ(runs.size(), 1u) << markup;
        EXPECT_EQ(runs[0]->getText(), "loc-error");
        // The replacement text keeps the plain style, colour and size that were asked for, and the
        // language still decides on the system font.
        EXPECT_EQ(runs[0]->getFontName(), "Ubuntu-Light.ttf");
        EXPECT_EQ(runs[0]->getColor(), Color3B(9, 8, 7));
        EXPECT_FLOAT_EQ(runs[0]->getFontSize(), 21.0f);
        EXPECT_TRUE(runs[0]->isUseSystemFont());
    }
}

// Variable, the code the system reports, and the folder its texts come from.
TEST_F(LocManagerTest, SystemLanguageComesFromTheEnvironmentAndFindsTheNearestFolder)
{
    // Each table holds the name of its own folder, so a lookup of "folder" tells which table was
    // opened.
    writeEveryTable();
    // LANGUAGE goes before LANG, and the first entry of its list is taken. The region picks the
    // Chinese script: TW gives zh-Hant, CN gives zh-Hans. Without an exact folder the nearest of
    // the same language is used, so fr-BE reads fr and pt-PT reads pt-BR; Swedish has none and
    // reads English.
    const struct {
        std::map<std::string, std::string> environment;
        std::string code;
        std::string folder;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de-DE", "de"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant", "zh-Hant"},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-Hans", "zh-Hans"},
        {{{"LANGUAGE", "fr_CA:en"}, {"LANG", "de_DE.UTF-8"}}, "fr-CA", "fr-CA"},
        {{{"LC_ALL", "C"}}, "en", "en"},
        {{}, "en", "en"},
        {{{"LANG", "sv_SE.UTF-8"}}, "sv-SE", "en"},
        {{{"LANG", "fr_BE.UTF-8"}}, "fr-BE", "fr"},
        {{{"LANG", "pt_PT.UTF-8"}}, "pt-PT", "pt-BR"},
        {{{"LANGUAGE", "zh"}}, "zh", "zh-Hans"},
        {{{"LANG", "en_GB.UTF-8"}}, "en-GB", "en-GB"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja-JP", "ja"},
    };
    for (const auto& c : cases) {
        setLocale(c.environment);
        LocManager manager;
        manager.useSystemLanguage();
        // The code stays as the system reports it even when the texts come from another folder:
        // sv-SE remains the language while English is read.
        EXPECT_EQ(manager.getLanguage(), c.code);
        EXPECT_EQ(manager.getText("folder"), c.folder) << c.code;
        RichText* rich = manager.createRichText("x", 0, 0, Color3B(), Color3B(), 10.0f);
        ASSERT_EQ(texts(rich).size(), 1u);
        EXPECT_EQ(texts(rich)[0]->isUseSystemFont(), LocManager::isCjkOrArabic(c.folder)) << c.code;

        // The empty code is the same choice; "" is what the language pop-up's system card asks.
        LocManager again;
        again.setLanguage("");
        EXPECT_EQ(again.getLanguage(), c.code);
        EXPECT_EQ(again.getText("folder"), c.folder);
    }
}

// Codes come from slot documents, which may have been edited or come from another device.
TEST_F(LocManagerTest, CodesThatNameNoShippedFolderOpenNothing)
{
    writeEveryTable();
    const std::string trap = R"({"folder": "TRAP"})";
    // These tables lie where a code would lead if it were simply pasted into a path: in a folder
    // that is not among the shipped ones, and outside the resources folder. Reading any of them
    // would give TRAP.
    makeResource("xx.lproj/localization.json", trap);
    makeFile(temp / "x.lproj/localization.json", trap);
    makeFile(temp / "y.lproj/localization.json", trap);
    makeFile(temp / "localization.json", trap);

    LocManager manager;
    // Starts from a language other than English, so a refused code that fell back to English would
    // be noticed.
    manager.setLanguage("de");
    // Besides paths there are near misses of a real code: a trailing space, upper case and a
    // trailing newline. The code has to match a shipped one exactly.
    for (const char* code : {"xx", "../x", "/etc", "en/../../y", "..", ".", "de/..", "de ", "DE", "de\n",
                             "../res/de", "en.lproj/../../x", "/etc/passwd"}) {
        testing::internal::CaptureStderr();
        manager.setLanguage(code);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(IOSUtilities::getLocalizationPath(code), "") << code;
        // A code without a shipped folder is refused and the current language stays, whereas a
        // shipped one whose file fails to load still becomes the language.
        EXPECT_EQ(manager.getLanguage(), "de") << code;
        EXPECT_EQ(manager.getText("folder"), "de") << code;
        // Exactly one line for each refusal, also for the code that ends in a newline, which must
        // not split the message in two.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << code << ": " << log;
    }
    // The same kind of value from the environment ends at the English table: choosing the system
    // language always opens a table, so it does not stay with German.
    for (const char* variable : {"../x", "../../y", "/etc/x"}) {
        setLocale({{"LANG", variable}});
        manager.useSystemLanguage();
        EXPECT_EQ(manager.getText("folder"), "en") << variable;
    }
}

} // namespace
} // namespace tilvan::test
