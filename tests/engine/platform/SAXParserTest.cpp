/*
 * Feeds short XML texts to SAXParser and compares the callbacks it makes with an expected list of
 * events. parseIntrusive works inside the caller's writable buffer and hands the delegator
 * pointers into it, so the tests also check where those pointers lie and which bytes change during
 * a callback. RecordingDelegator turns callbacks into strings, and the parse helper wraps buffer,
 * delegator and parser for the table tests. A delegator has to be set before parsing starts. The
 * remaining tests cover length limits, exceptions thrown by a delegator and very deep nesting.
 */
#include "engine/platform/SAXParser.h"

#include "engine/platform/SAXDelegator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// Writes every event as one line: "<name a=1 b=2", ">name", "'text'".
class RecordingDelegator : public SAXDelegator {
public:
    std::vector<std::string> events;
    std::vector<std::size_t> attributeEntries;
    // Start of the text being parsed, to be set before parsing: the pointer checks in the
    // callbacks compare against it.
    const char* buffer = nullptr;
    std::vector<bool> nameTerminatedInPlace;
    std::vector<bool> attributesInPlace;

    void startElement(void* context, const char* name, const char** attributes) override
    {
        std::string line = "<" + std::string(name);
        std::size_t entries = 0;
        // The array holds names and values in turn and ends with a null, so three attributes count
        // as 6 entries.
        for (; attributes[entries] != nullptr; entries += 2) {
            line += " " + std::string(attributes[entries]) + "=" + attributes[entries + 1];
        }
        attributeEntries.push_back(entries);
        bool inPlace = true;
        for (std::size_t i = 0; i < entries; ++i) {
            // Attributes stand behind the element's name in the text, so pointers into the same
            // buffer are higher than name.
            inPlace = inPlace && attributes[i] > name;
        }
        attributesInPlace.push_back(inPlace);
        nameTerminatedInPlace.push_back(name >= buffer && name[std::strlen(name)] == '\0');
        events.push_back(line);
    }
    void endElement(void*, const char* name) override { events.push_back(">" + std::string(name)); }
    void textHandler(void*, const char* text, std::size_t length) override
    {
        EXPECT_GE(text, buffer);
        // The text is also ended in place by a NUL, although its length is passed.
        EXPECT_EQ(text[length], '\0');
        events.push_back("'" + std::string(text, length) + "'");
    }
};

struct ParseResult {
    bool ok;
    std::vector<std::string> events;
};

// Takes the text by value because the parser writes into it. A length of 0 makes the parser read
// up to the terminating NUL. The returned events are copies, so they outlive the buffer.
ParseResult parse(std::string text, std::ptrdiff_t length = 0)
{
    RecordingDelegator delegator;
    delegator.buffer = text.data();
    SAXParser parser;
    parser.setDelegator(&delegator);
    const bool ok = parser.parseIntrusive(text.data(), length);
    return {ok, delegator.events};
}

using Events = std::vector<std::string>;

TEST(SAXParserTest, EventsInDocumentOrder)
{
    struct Case {
        const char* name;
        const char* xml;
        Events events;
    };
    // Entities are replaced before the callback sees them: &#65; becomes A, and &#x263A; becomes
    // the three UTF-8 bytes E2 98 BA. White space is dropped only when a text holds nothing else;
    // next to words it is kept.
    const Case cases[] = {
        {"attributes, text and children",
         "<font face='Arial' size=\"12\" color=\"#FF0000\">Hello <b>world</b>!</font>",
         {"<font face=Arial size=12 color=#FF0000", "'Hello '", "<b", "'world'", ">b", "'!'", ">font"}},
        {"self-closing", "<a><br/><img src=\"x.png\" /></a>", {"<a", "<br", ">br", "<img src=x.png", ">img", ">a"}},
        {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r>x</r>", {"<r", "'x'", ">r"}},
        {"comments, CDATA, doctype and white space give no event",
         "<!DOCTYPE r [<!ENTITY e \"v\">]><r>\n  <!-- note -->\n  <![CDATA[raw]]>\n</r>", {"<r", ">r"}},
        {"text keeps its leading white space", "<r>  two words </r>", {"<r", "'  two words '", ">r"}},
        {"entities", "<r a=\"&lt;&amp;&#65;\">&gt;&quot;&#x263A;&unknown;</r>",
         {"<r a=<&A", "'>\"\xE2\x98\xBA&unknown;'", ">r"}},
        {"references to undeclared or text-declared entities are kept as written",
         "<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;&unknown;</r>", {"<r", "'&e;&unknown;'", ">r"}},
        {"comments and instructions split a text", "<r>a<!--c-->b<?pi x?>c</r>", {"<r", "'a'", "'b'", "'c'", ">r"}},
        {"a text of white space and comments only", " <!-- nothing --> ", {}},
        {"several roots", "<a/><b/>", {"<a", ">a", "<b", ">b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseResult result = parse(c.xml);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.events, c.events);
    }
}

TEST(SAXParserTest, MalformedTextKeepsEarlierEvents)
{
    struct Case {
        const char* name;
        const char* xml;
        Events events;
    };
    // An event is sent once its piece has been read without error. A bad attribute therefore
    // suppresses the start of its own element, and a bad reference suppresses the whole text
    // around it, while events already sent stand. A delegator must cope with elements that never
    // end.
    const Case cases[] = {
        {"plain words", "just words", {}},
        {"missing =", "<a><b x\"1\"/></a>", {"<a"}},
        {"missing quote", "<a><b x=1/></a>", {"<a"}},
        {"unclosed element", "<a><b>text</b>", {"<a", "<b", "'text'", ">b"}},
        {"ends inside a tag", "<a><b", {"<a"}},
        {"ends inside a comment", "<a><!-- never closed", {"<a"}},
        {"text after the end", "<a/>tail", {"<a", ">a"}},
        {"closing tag with nothing open", "</a>", {}},
        {"empty name", "<>", {}},
        {"a reference to no character", "<r>x&#xD800;</r>", {"<r"}},
        {"a name XML does not allow", "<r><$/></r>", {"<r"}},
        {"bytes that are not UTF-8", "<r>\xE9t\xE9</r>", {"<r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseResult result = parse(c.xml);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.events, c.events);
    }
}

TEST(SAXParserTest, AttributeArrays)
{
    // 40 attributes: 81 entries with the terminating null, beyond the 64 reserved.
    std::string many = "<many";
    for (int i = 0; i < 40; ++i) {
        many += " a" + std::to_string(i) + "=\"" + std::to_string(i * i) + "\"";
    }
    many += "/>";
    const std::string xml = "<root><three a=\"1\" b=\"2\" c=\"3\"/><none/>" + many + "</root>";

    std::string buffer = xml;
    RecordingDelegator delegator;
    delegator.buffer = buffer.data();
    SAXParser parser;
    parser.setDelegator(&delegator);
    ASSERT_TRUE(parser.parseIntrusive(buffer.data(), static_cast<std::ptrdiff_t>(buffer.size())));
    // One entry per start in document order: root, three, none, many. The 0 after the 6 shows that
    // attributes do not linger from the element before.
    EXPECT_EQ(delegator.attributeEntries, (std::vector<std::size_t>{0, 6, 0, 80}));
    EXPECT_EQ(delegator.events[1], "<three a=1 b=2 c=3");
    std::string expectedMany = "<many";
    for (int i = 0; i < 40; ++i) {
        expectedMany += " a" + std::to_string(i) + "=" + std::to_string(i * i);
    }
    // Starts and ends both count as events, so many comes at index 5, after root and the two pairs
    // for three and none.
    EXPECT_EQ(delegator.events[5], expectedMany);
    for (bool inPlace : delegator.nameTerminatedInPlace) {
        EXPECT_TRUE(inPlace);
    }
    for (bool inPlace : delegator.attributesInPlace) {
        EXPECT_TRUE(inPlace);
    }
}

// Byte 5 of the text is the space behind "item". It must be NUL while startElement runs, so that
// the name reads as a C string, and a space again by the time the text arrives. A name pointer
// kept beyond the callback would therefore run on into the attributes.
TEST(SAXParserTest, NameIsTerminatedOnlyDuringStartElement)
{
    // Looks at the byte behind the name inside the start callback and at the next event.
    class Probe : public SAXDelegator {
    public:
        char* buffer = nullptr;
        // Both start as 'x', which neither check accepts, so a callback that never runs fails the
        // test.
        char duringStart = 'x';
        char afterStart = 'x';
        void startElement(void*, const char*, const char**) override { duringStart = buffer[5]; }
        void endElement(void*, const char*) override {}
        void textHandler(void*, const char*, std::size_t) override { afterStart = buffer[5]; }
    };
    char text[] = "<item k=\"v\">t</item>";
    Probe probe;
    probe.buffer = text;
    SAXParser parser;
    parser.setDelegator(&probe);
    ASSERT_TRUE(parser.parseIntrusive(text, sizeof(text) - 1));
    EXPECT_EQ(probe.duringStart, '\0');
    EXPECT_EQ(probe.afterStart, ' ');
}

TEST(SAXParserTest, LengthBoundsTheParse)
{
    // Only the first element lies inside the length; what follows is never read.
    const ParseResult bounded = parse("<a>x</a><b>", 8);
    // Length 8 covers exactly <a>x</a>; had the unclosed <b> behind it been read, the parse would
    // have failed.
    EXPECT_TRUE(bounded.ok);
    EXPECT_EQ(bounded.events, (Events{"<a", "'x'", ">a"}));

    // A length that ends inside an element is a truncated text.
    const ParseResult truncated = parse("<a>x</a>", 4);
    EXPECT_FALSE(truncated.ok);
    // The x lies inside the 4 characters but is not reported, because the text is cut off before a
    // tag ends it.
    EXPECT_EQ(truncated.events, (Events{"<a"}));
}

TEST(SAXParserTest, DelegatorExceptionReachesTheCaller)
{
    class Throwing : public SAXDelegator {
    public:
        int starts = 0;
        void startElement(void*, const char*, const char**) override
        {
            if (++starts == 2) {
                throw std::runtime_error("stop");
            }
        }
        void endElement(void*, const char*) override {}
        void textHandler(void*, const char*, std::size_t) override {}
    };
    char text[] = "<a><b/><c/></a>";
    Throwing delegator;
    SAXParser parser;
    parser.setDelegator(&delegator);
    EXPECT_THROW(parser.parseIntrusive(text, 0), std::runtime_error);
    // The throw comes at b, the second start, and c is never reached.
    EXPECT_EQ(delegator.starts, 2);
}

TEST(SAXParserTest, DeepNestingDoesNotExhaustTheStack)
{
    std::string xml;
    for (int i = 0; i < 200000; ++i) {
        xml += "<d>";
    }
    // No element is closed, so the parse must fail, but only after reporting 200000 starts. A
    // parser that called itself for each level would need as many stack frames.
    const ParseResult result = parse(xml);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.events.size(), 200000u);
}

}  // namespace
}  // namespace engine
