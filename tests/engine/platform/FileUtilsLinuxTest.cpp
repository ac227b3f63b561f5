/*
 * Checks how FileUtils picks its writable folder from the environment, resolves relative names,
 * and turns XML and binary property lists into Value trees and back. The tests drive the fixture's
 * `utils` object with stored data files or with bytes built here. The builders stack up: bigEndian
 * feeds binaryList, which nestedBinaryList uses, while nestedXmlList writes the same chain as
 * text, so both readers meet one depth limit. Where a list is refused or cut, a LogCapture has to
 * be alive before the read, because the logged line is part of the checked result.
 */
#include "engine/platform/FileUtils.h"

#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/support/FileUtilsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

class FileUtilsLinuxTest : public tilvan::test::FileUtilsFixture {
protected:
    // Joins `name` onto the stored test data folder, unlike makeFile and makeResource, which write
    // new files for the running test.
    static std::string fixture(const std::string& name) { return std::string(TILVAN_TEST_DATA_DIR) + "/platform/" + name; }
};

// Sets or unsets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
public:
    // Only the pointer `name` is kept, so it must outlive the object; the string literals used
    // here do.
    ScopedEnv(const char* name, std::optional<std::string> value)
        : name(name)
    {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable.
        if (const char* old = std::getenv(name))
            previous = old;
        // An empty optional removes the variable, which is a different state from setting it to an
        // empty string.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    // Stays empty when the variable did not exist before, and the destructor then unsets it
    // instead of leaving an empty value behind.
    std::optional<std::string> previous;
};

TEST_F(FileUtilsLinuxTest, WritablePathComesFromTheUserDataDirectoryOrTheOverride)
{
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as given. When it is unset or relative, the path falls
    // back to .local/share under HOME.
    const Case cases[] = {
        {temp / "xdg", temp / "xdg/tilvan/"},
        {std::nullopt, temp / "home/.local/share/tilvan/"},
        {"relative/not/used", temp / "home/.local/share/tilvan/"},
    };
    ScopedEnv home("HOME", temp / "home");
    for (const Case& c : cases) {
        // Lives for one pass only, so each case starts from the surrounding environment and not
        // from the case before it.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        // An empty override drops any earlier path, so the next getWritablePath works it out from
        // the environment set just above.
        utils->setWritablePath("");
        EXPECT_EQ(utils->getWritablePath(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "made on first use";
    }
    utils->setWritablePath("/tmp/x");
    // An override comes back exactly as given: no slash is added, while the derived paths above
    // end in one.
    EXPECT_EQ(utils->getWritablePath(), "/tmp/x");
}

TEST_F(FileUtilsLinuxTest, RelativeNamesAreLookedUpInTheResourcesDirectory)
{
    std::string shader = makeResource("shaders/clip.fsh", "void main(){}");
    std::filesystem::create_directories(root + "/audio");

    EXPECT_EQ(utils->fullPathForFilename("shaders/clip.fsh"), shader);
    EXPECT_EQ(utils->getStringFromFile("shaders/clip.fsh"), "void main(){}");
    EXPECT_TRUE(utils->isFileExist("shaders/clip.fsh"));
    EXPECT_TRUE(utils->isFileExist(root + "/audio")) << "an absolute directory exists too";
    // The file sits in shaders/, and a bare name is not searched for in subfolders.
    EXPECT_FALSE(utils->isFileExist("clip.fsh"));
    EXPECT_EQ(utils->fullPathForDirectory("audio"), root + "/audio");
    EXPECT_TRUE(utils->createDirectory("audio")) << "an existing resource folder counts as made";
}

// Returns void because the ASSERT macros leave the function with a plain return. Such a failure
// ends only this helper, so the calling loop still goes on to its next file.
void expectValuesFixture(const ValueMap& map)
{
    ASSERT_EQ(map.size(), 11u);
    // `when` and `blob` show that an entry with no Value form keeps its key with type None. It is
    // not dropped, which is why the size above counts it.
    const std::pair<const char*, Value::Type> types[] = {
        {"name", Value::Type::String},  {"count", Value::Type::Integer},  {"negative", Value::Type::Integer},
        {"big", Value::Type::Integer},  {"ratio", Value::Type::Double},   {"enabled", Value::Type::Boolean},
        {"disabled", Value::Type::Boolean}, {"when", Value::Type::None}, {"blob", Value::Type::None},
        {"nested", Value::Type::Map},   {"empty", Value::Type::Map},
    };
    for (const auto& [key, type] : types) {
        // Checked before `at`, which throws on a missing key and would end the test without naming
        // the entry.
        ASSERT_EQ(map.count(key), 1u) << key;
        EXPECT_EQ(map.at(key).getType(), type) << key;
    }
    EXPECT_EQ(map.at("name").asString(), "Tilvan");
    EXPECT_EQ(map.at("count").asInt(), 7);
    EXPECT_EQ(map.at("negative").asInt(), -3);
    // Bits above the low 32 are dropped: a stored 4294967297, which is 2^32 + 1, would read as 1.
    EXPECT_EQ(map.at("big").asInt(), 1) << "integers keep their low 32 bits";
    EXPECT_EQ(map.at("ratio").asDouble(), 3.5);
    EXPECT_TRUE(map.at("enabled").asBool());
    EXPECT_FALSE(map.at("disabled").asBool());
    const ValueVector& list = map.at("nested").asValueMap().at("list").asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].getType(), Value::Type::Integer);
    EXPECT_EQ(list[1].getType(), Value::Type::Double);
    EXPECT_EQ(list[2].asString(), "three");
    EXPECT_TRUE(list[3].asValueMap().at("deep").asBool());
}

TEST_F(FileUtilsLinuxTest, PropertyListsReadIntoValuesInXmlAndBinaryForm)
{
    // One set of expectations serves both encodings, so a difference between the two readers shows
    // up as a failure traced to the file name.
    for (const char* name : {"values.plist", "values-binary.plist"}) {
        SCOPED_TRACE(name);
        expectValuesFixture(utils->getValueMapFromFile(fixture(name)));
    }
}

TEST_F(FileUtilsLinuxTest, PropertyListsOfTheWrongShapeGiveEmptyResults)
{
    EXPECT_TRUE(utils->getValueMapFromFile(fixture("array-root.plist")).empty());
    EXPECT_TRUE(utils->getValueVectorFromFile(fixture("values.plist")).empty());
    EXPECT_TRUE(utils->getValueMapFromFile("missing.plist").empty());
    // In order: no bytes at all, text in neither form, XML that ends inside an open dictionary,
    // and a binary header with nothing after it.
    const std::string garbage[] = {"", "not a plist", "<plist><dict><key>a</key>", "bplist00"};
    for (const std::string& bytes : garbage)
        EXPECT_TRUE(utils->getValueMapFromData(bytes.data(), static_cast<int32_t>(bytes.size())).empty()) << bytes;
    // A negative length must give an empty map as well, although the pointer itself is valid.
    EXPECT_TRUE(utils->getValueMapFromData("x", -1).empty());

    // Reading the same file as a vector succeeds, so the empty map at the top came from the root's
    // type and not from a damaged file.
    ValueVector array = utils->getValueVectorFromFile(fixture("array-root.plist"));
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0].asString(), "a");
    EXPECT_EQ(array[1].getType(), Value::Type::Integer);
    EXPECT_EQ(array[2].getType(), Value::Type::Double);
    EXPECT_EQ(array[3].getType(), Value::Type::Boolean);
}

// Binary lists written by Python's plistlib (tests/data/platform/make_typed_lists.py): a real
// keeps the width it was written in, and a UID has no value form.
TEST_F(FileUtilsLinuxTest, BinaryListsKeepEachObjectsKind)
{
    const ValueMap map = utils->getValueMapFromFile(fixture("typed-binary.plist"));
    const struct {
        const char* key;
        Value::Type type;
    } kinds[] = {
        {"single", Value::Type::Float},  {"double", Value::Type::Double}, {"uid", Value::Type::None},
        {"count", Value::Type::Integer}, {"wide", Value::Type::Integer},  {"huge", Value::Type::Integer},
        {"negative", Value::Type::Integer}, {"enabled", Value::Type::Boolean}, {"name", Value::Type::String},
        {"text", Value::Type::String},   {"clé", Value::Type::String},    {"when", Value::Type::None},
        {"blob", Value::Type::None},     {"nested", Value::Type::Map},
    };
    // The table has to name each key of the stored list: an entry added to the data file fails
    // here until it gets a row.
    ASSERT_EQ(map.size(), std::size(kinds));
    for (const auto& [key, type] : kinds) {
        ASSERT_EQ(map.count(key), 1u) << key;
        EXPECT_EQ(map.at(key).getType(), type) << key;
    }
    // The reals in this test, such as 0.25 and 3.5, are exact in binary floating point, so plain
    // equality works without a tolerance.
    EXPECT_EQ(map.at("single").asFloat(), 0.25f);
    EXPECT_EQ(map.at("double").asDouble(), 3.5);
    EXPECT_EQ(map.at("count").asInt(), 7);
    EXPECT_EQ(map.at("wide").asInt(), 5) << "integers keep their low 32 bits";
    EXPECT_EQ(map.at("huge").asInt(), 9) << "the 16-byte form too";
    EXPECT_EQ(map.at("negative").asInt(), -3);
    // The snake lies outside the 16-bit range and takes two UTF-16 units in the binary form, so
    // this also checks that such a pair is joined into one UTF-8 character.
    EXPECT_EQ(map.at("text").asString(), "héllo 日本 🐍");
    EXPECT_EQ(map.at("clé").asString(), "key in UTF-16");

    const ValueMap& nested = map.at("nested").asValueMap();
    const ValueVector& list = nested.at("list").asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].getType(), Value::Type::Float);
    EXPECT_EQ(list[0].asFloat(), 1.5f);
    EXPECT_EQ(list[1].getType(), Value::Type::Double);
    EXPECT_EQ(list[2].getType(), Value::Type::None);
    const Value& deep = list[3].asValueMap().at("deep");
    EXPECT_EQ(deep.getType(), Value::Type::Float);
    EXPECT_EQ(deep.asFloat(), -0.75f);
    // An entry without a Value form stays in place as None below the top level too; `at` would
    // throw if its key had been dropped.
    EXPECT_EQ(nested.at("archived").asValueMap().at("$class").getType(), Value::Type::None);

    const ValueVector array = utils->getValueVectorFromFile(fixture("typed-array-binary.plist"));
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0].getType(), Value::Type::Float);
    EXPECT_EQ(array[1].getType(), Value::Type::Double);
    EXPECT_EQ(array[2].getType(), Value::Type::None);
    EXPECT_EQ(array[3].asString(), "x");
}

// Damaged binary lists that once made the property-list library abort the process.
TEST_F(FileUtilsLinuxTest, DamagedBinaryListsAreReadAsFarAsTheyMakeSense)
{
    for (const char* name : {"damaged-key.bplist", "nul-in-key.bplist"}) {
        SCOPED_TRACE(name);
        ValueMap map = utils->getValueMapFromFile(fixture(name));
        // Only the intact entry is pinned down. What becomes of the damaged one is left open, as
        // long as the read comes back with `enabled`.
        ASSERT_EQ(map.count("enabled"), 1u);
        EXPECT_TRUE(map.at("enabled").asBool());
    }
}

// Whether two values hold the same tree, each leaf of the same kind and text.
bool sameValueTree(const Value& a, const Value& b)
{
    // Kinds are compared first because the leaves are compared as text, and different kinds can
    // print alike.
    if (a.getType() != b.getType())
        return false;
    if (a.getType() == Value::Type::Vector) {
        const ValueVector& left = a.asValueVector();
        const ValueVector& right = b.asValueVector();
        // The form of std::equal that takes both ends also compares the lengths, so a shorter list
        // on either side is a mismatch and is not read past its end.
        return std::equal(left.begin(), left.end(), right.begin(), right.end(), sameValueTree);
    }
    if (a.getType() == Value::Type::Map) {
        const ValueMap& left = a.asValueMap();
        const ValueMap& right = b.asValueMap();
        // Keys are unique, so equal sizes plus each left key being found on the right is enough;
        // no second pass from right to left is needed.
        return left.size() == right.size() && std::all_of(left.begin(), left.end(), [&right](const auto& entry) {
                   const auto found = right.find(entry.first);
                   return found != right.end() && sameValueTree(entry.second, found->second);
               });
    }
    return a.asString() == b.asString();
}

// The parentheses around `copies, item` choose the vector constructor that repeats one element,
// giving that many independent copies under the key "list".
Value sharedListCopies(const Value& item, std::size_t copies) { return Value(ValueMap{{"list", Value(ValueVector(copies, item))}}); }

// The trees tests/data/platform/make_shared_lists.py writes, each shared object as a copy in every place.
Value sharedDictionaryTree()
{
    return sharedListCopies(Value(ValueMap{{"a", Value(1)}, {"b", Value(0.5)}, {"c", Value(true)}, {"d", Value("x")},
                                           {"e", Value(ValueVector{Value(2)})}}),
                            10);
}

Value sharedSmallTree() { return sharedListCopies(Value(ValueMap{{"x", Value(1)}, {"y", Value(2)}, {"n", Value("c")}}), 14); }

Value sharedWideTree()
{
    ValueMap hundred;
    for (int i = 0; i < 100; ++i) {
        // Room for "key", three digits and the terminating zero, seven bytes in all; `i` stops at
        // 99, so the longest name is "key099".
        char key[8];
        std::snprintf(key, sizeof(key), "key%03d", i);
        hundred[key] = Value(i);
    }
    // Twenty copies of a hundred entries unfold to 2000 integers, a size the reader still has to
    // accept.
    return sharedListCopies(Value(hundred), 20);
}

Value sharedDiamondTree()
{
    // Built from the leaf upwards. Each pass copies the tree so far into both sides before
    // replacing it, so ten passes give 2^10 = 1024 copies of "leaf".
    Value level("leaf");
    for (int i = 0; i < 10; ++i)
        level = Value(ValueMap{{"left", level}, {"right", level}});
    return Value(ValueMap{{"top", level}});
}

// Lists in which one container is referred to from many places read as plistlib reads them.
TEST_F(FileUtilsLinuxTest, SharedObjectsReadAsACopyInEveryPlace)
{
    const struct {
        const char* name;
        Value expected;
    } lists[] = {
        {"shared-dict.plist", sharedDictionaryTree()},
        {"shared-small.plist", sharedSmallTree()},
        {"shared-wide.plist", sharedWideTree()},
        {"shared-diamond.plist", sharedDiamondTree()},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        // Wrapped in a Value so that sameValueTree can start at the root and compare the top
        // dictionary like any other node.
        const Value read(utils->getValueMapFromFile(fixture(list.name)));
        EXPECT_TRUE(sameValueTree(read, list.expected)) << read.getDescription();
    }
}

// A list that would unfold past what any real list holds, or that holds itself, is refused
// whole and says why, however it is shared.
TEST_F(FileUtilsLinuxTest, BinaryListsThatCannotBeReadIntoATreeAreRefusedWithALine)
{
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"shared-text.plist", "more than"},
        {"self-containing.plist", "contains itself"},
    };
    for (const auto& list : refused) {
        SCOPED_TRACE(list.name);
        // Created anew in each pass and before the read, so the text searched below belongs to
        // this list alone.
        engine::test::LogCapture log;
        EXPECT_TRUE(utils->getValueMapFromFile(fixture(list.name)).empty());
        EXPECT_NE(log.getText().find("Binary property list refused"), std::string::npos) << log.getText();
        EXPECT_NE(log.getText().find(list.reason), std::string::npos) << log.getText();
    }
}

// `value` in `width` bytes, the most significant first, as the binary form writes numbers.
std::string bigEndian(std::size_t value, int width)
{
    // Goes from the highest byte down, the cast keeping the low eight bits: 0x0102 in two bytes
    // gives 01 then 02. A value too large for `width` loses its top bits, so 300 in one byte
    // becomes 44; callers must pick a width that fits.
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
}

// A binary list of the objects given, each as its bytes, with offsets and references of
// `width` bytes (the objects' own references must be that wide too).
std::string binaryList(const std::vector<std::string>& objects, int width = 1)
{
    std::string bytes = "bplist00";
    std::string offsets;
    for (const std::string& object : objects) {
        // The offset is taken before the object is appended, so it is the object's own start. It
        // counts from the beginning of the file, header included.
        offsets += bigEndian(bytes.size(), width);
        bytes += object;
    }
    const std::size_t tableAt = bytes.size();
    bytes += offsets;
    // Starts the 32-byte trailer that ends a binary list: six zero bytes, the width of an offset,
    // then the width of a reference.
    bytes += std::string(6, '\0') + static_cast<char>(width) + static_cast<char>(width);
    bytes += bigEndian(objects.size(), 8);
    // The index of the top object. It is zero, so the first object passed in is always the root of
    // the list.
    bytes += std::string(8, '\0');
    bytes += bigEndian(tableAt, 8);
    return bytes;
}

TEST_F(FileUtilsLinuxTest, HostileBinaryListsEndQuicklyWithWhatMakesSense)
{
    // Each array holds the next one twice: unfolded, 2^40 values from a few hundred bytes.
    std::vector<std::string> doubling = {std::string("\xD1\x01\x02", 3), "Qk"};
    // The array added for `next` has index next - 1 and refers twice to `next`. The 40 arrays take
    // indexes 2 to 41, and the last points at the integer added afterwards as object 42.
    for (char next = 3; next < 43; ++next)
        doubling.push_back(std::string("\xA2") + next + next);
    doubling.push_back(std::string("\x10\x01", 2));
    const std::string typed = readFile(fixture("typed-binary.plist"));
    const struct {
        const char* name;
        std::string bytes;
    } hostile[] = {
        {"containers sharing their children", binaryList(doubling)},
        {"a dictionary inside itself", binaryList({std::string("\xD1\x01\x00", 3), "Qk"})},
        {"cut short", typed.substr(0, typed.size() / 2)},
        {"a table said to lie past the end", typed.substr(0, typed.size() - 8) + std::string(8, '\xff')},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(utils->getValueMapFromData(c.bytes.data(), static_cast<int32_t>(c.bytes.size())).empty());
    }

    // A reference to no object and an array claiming more than the file holds lose only themselves.
    const std::string damaged = binaryList({std::string("\xD3\x01\x02\x03\x09\x04\x05", 7), "Qa", "Qb", "Qc",
                                            "\x09", std::string("\xAF\x10\xFF\x00", 4)});
    const ValueMap map = utils->getValueMapFromData(damaged.data(), static_cast<int32_t>(damaged.size()));
    ASSERT_EQ(map.size(), 3u);
    // Both damaged values keep their keys and read as None, so the sound entry between them is not
    // lost.
    EXPECT_EQ(map.at("a").getType(), Value::Type::None);
    EXPECT_TRUE(map.at("b").asBool());
    EXPECT_EQ(map.at("c").getType(), Value::Type::None);
}

// The top dictionary's "chain" holds `arrays` arrays, each inside the one before, the innermost
// holding the integer 7: the integer lies at depth arrays + 1. `top` opens the dictionary and
// `beside` follows it; the library reads "<dict/>" followed by entries as a dictionary holding
// them, which nothing closes.
std::string nestedXmlList(std::size_t arrays, const std::string& beside = "", const std::string& top = "<dict>")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + top + beside +
                      "<key>chain</key>";
    // Each level adds 15 characters, 7 for the opening tag and 8 for the closing one; the 64 spare
    // cover the integer and the final tags. This saves repeated regrowth for very deep lists.
    xml.reserve(xml.size() + arrays * 15 + 64);
    for (std::size_t i = 0; i < arrays; ++i)
        xml += "<array>";
    xml += "<integer>7</integer>";
    for (std::size_t i = 0; i < arrays; ++i)
        xml += "</array>";
    // A top written as "<dict/>" gets no closing tag, as the text must not close what was never
    // opened.
    return xml + (top == "<dict>" ? "</dict>" : "") + "</plist>\n";
}

std::string nestedBinaryList(std::size_t arrays)
{
    // Two bytes are needed because 256 arrays make 259 objects and place some of them past offset
    // 255, more than one byte can number.
    constexpr int width = 2;
    std::vector<std::string> objects = {"\xD1" + bigEndian(1, width) + bigEndian(2, width), "Uchain"};
    for (std::size_t i = 0; i < arrays; ++i)
        objects.push_back("\xA1" + bigEndian(objects.size() + 1, width));
    objects.push_back(std::string("\x10\x07", 2));
    return binaryList(objects, width);
}

// What lies at the end of the chain, or None where the chain stops early.
Value endOfChain(const ValueMap& list, std::size_t arrays)
{
    // A list refused as a whole comes back empty, so it is told apart here before `at` could
    // throw.
    if (!list.count("chain"))
        return Value();
    Value at = list.at("chain");
    for (std::size_t i = 0; i < arrays; ++i) {
        if (at.getType() != Value::Type::Vector || at.asValueVector().size() != 1)
            return Value();
        // The element lives inside `at`, so it is copied into a temporary before `at` is
        // overwritten.
        at = Value(at.asValueVector()[0]);
    }
    return at;
}

// The deepest a value may lie is 256, the top dictionary lying at depth 0, in either form: the
// binary form reads a deeper list with what lies past that left out, the XML form refuses it
// before the library builds it (freeing a tree nested some hundred thousand deep ran off the
// stack's end). Each says so in the log.
TEST_F(FileUtilsLinuxTest, ListsNestedPastTheDeepestAllowedSaySoInTheLog)
{
    for (const bool binary : {false, true}) {
        // Two sides of the limit: with 255 arrays the integer lies at depth 256 and is kept, with
        // 256 it lies at depth 257.
        for (const std::size_t arrays : {std::size_t{255}, std::size_t{256}}) {
            SCOPED_TRACE(std::string(binary ? "binary, " : "XML, ") + std::to_string(arrays) + " arrays");
            const std::string bytes = binary ? nestedBinaryList(arrays) : nestedXmlList(arrays);
            engine::test::LogCapture log;
            const ValueMap list = utils->getValueMapFromData(bytes.data(), static_cast<int32_t>(bytes.size()));
            if (arrays == 255) {
                EXPECT_EQ(endOfChain(list, arrays).asInt(), 7);
                // The deepest list allowed must not log anything, so the warning cannot appear one
                // level early.
                EXPECT_EQ(log.getText(), "");
            } else if (binary) {
                // The 256th array itself lies at depth 256 and survives; only the integer inside
                // it is missing. That is why one step less along the chain still finds a Vector.
                EXPECT_EQ(endOfChain(list, arrays).getType(), Value::Type::None);
                EXPECT_EQ(endOfChain(list, arrays - 1).getType(), Value::Type::Vector);
                EXPECT_EQ(log.getText(),
                          "Binary property list cut: values nested deeper than 256 levels are left out\n");
            } else {
                EXPECT_TRUE(list.empty());
                EXPECT_EQ(log.getText(), "XML property list refused: values nested deeper than 256 levels\n");
            }
        }
    }

    // About 2.6 million characters of tags, read from a file so that this route is covered by the
    // depth check as well.
    const std::string deep = makeFile(temp / "deep.plist", nestedXmlList(175000));
    engine::test::LogCapture log;
    EXPECT_TRUE(utils->getValueMapFromFile(deep).empty());
    EXPECT_NE(log.getText().find("XML property list refused"), std::string::npos) << log.getText();
}

// Markup the library passes over cannot hide nesting from the depth check, nor make it count
// nesting that is not there: each of these lies beside the chain, and the list is read whole
// with the deepest value allowed and refused with one level more.
TEST_F(FileUtilsLinuxTest, MarkupTheLibraryPassesOverNeitherHidesNorAddsNesting)
{
    // The hidden tags are chosen to upset a simple count. Taking the two closing tags in the CDATA
    // section as real, for instance, would bring a depth of 257 down to 255 and let the deeper
    // list through.
    const struct {
        const char* name;
        const char* markup;
        const char* top = "<dict>";
    } beside[] = {
        {"comment", "<!-- </array></array> <array><array> -->"},
        {"processing instruction quoting its end", "<?note \"?></array></array>\" ?>"},
        {"CDATA section in a string", "<key>s</key><string><![CDATA[</array></array>]]></string>"},
        {"attribute quoting a tag's end", "<key>a</key><array note=\"/>\"></array>"},
        {"attribute quoting a bracket", "<key>b</key><array note=\">\"/>"},
        {"document type with an internal subset", "<!DOCTYPE plist [ <!ENTITY x \"]></array>\"> ]>"},
        {"empty values", "<key>e</key><array/><key>f</key><dict/><key>t</key><true/>"},
        {"top dictionary written empty", "<key>e</key><array></array>", "<dict/>"},
    };
    for (const auto& c : beside) {
        SCOPED_TRACE(c.name);
        const std::string whole = nestedXmlList(255, c.markup, c.top);
        ValueMap list = utils->getValueMapFromData(whole.data(), static_cast<int32_t>(whole.size()));
        // Fails if the markup is counted as extra nesting, since the chain already uses the full
        // depth.
        EXPECT_EQ(endOfChain(list, 255).asInt(), 7);
        const std::string deeper = nestedXmlList(256, c.markup, c.top);
        engine::test::LogCapture log;
        EXPECT_TRUE(utils->getValueMapFromData(deeper.data(), static_cast<int32_t>(deeper.size())).empty());
        EXPECT_NE(log.getText().find("XML property list refused"), std::string::npos) << log.getText();
    }
}

TEST_F(FileUtilsLinuxTest, ValueMapsAndVectorsRoundTripThroughFiles)
{
    ValueMap inner;
    inner["flag"] = Value(true);
    ValueMap map;
    map["int"] = Value(-3);
    map["float"] = Value(0.5f);
    map["double"] = Value(2.25);
    map["text"] = Value(std::string("héllo"));
    map["inner"] = Value(inner);
    map["list"] = Value(ValueVector{Value(1), Value(std::string("two")), Value(ValueVector{Value(false)})});
    // A None entry has no written form. In a dictionary it is skipped and the write still
    // succeeds, so seven entries go out and six come back.
    map["gone"] = Value();

    std::string path = temp / "map.plist";
    ASSERT_TRUE(utils->writeValueMapToFile(map, path));
    ValueMap back = utils->getValueMapFromFile(path);
    EXPECT_EQ(back.size(), 6u) << "None entries are left out";
    EXPECT_EQ(back.count("gone"), 0u);
    EXPECT_EQ(back.at("int").asInt(), -3);
    // The width of a real is not kept by this route: a Float is written and a Double returns with
    // the same number.
    EXPECT_EQ(back.at("float").getType(), Value::Type::Double);
    EXPECT_EQ(back.at("float").asDouble(), 0.5);
    EXPECT_EQ(back.at("double").asDouble(), 2.25);
    EXPECT_EQ(back.at("text").asString(), "héllo");
    EXPECT_TRUE(back.at("inner").asValueMap().at("flag").asBool());
    const ValueVector& list = back.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_FALSE(list[2].asValueVector().at(0).asBool());
    // What was read must itself be writable, so no value picks up a kind on the way in that cannot
    // go out again.
    EXPECT_TRUE(utils->writeToFile(back, temp / "again.plist"));

    std::string vectorPath = temp / "vector.plist";
    ASSERT_TRUE(utils->writeValueVectorToFile(ValueVector{Value(7), Value(std::string("x"))}, vectorPath));
    ValueVector vector = utils->getValueVectorFromFile(vectorPath);
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector[0].asInt(), 7);
    EXPECT_EQ(vector[1].asString(), "x");
}

TEST_F(FileUtilsLinuxTest, PropertyListWritesThatCannotHappenReportFalseAndKeepTheOldFile)
{
    std::string path = makeFile(temp / "keep.plist", "old");
    ValueMap withIntKeys;
    // A map keyed by integers has no property-list form, since dictionary keys there are strings.
    // Even an empty one makes the whole write fail.
    withIntKeys["ids"].reset(Value::Type::IntKeyMap);

    EXPECT_FALSE(utils->writeValueMapToFile(withIntKeys, path));
    // Unlike in a dictionary, a None in an array fails the write; skipping it would shift the
    // elements that follow.
    EXPECT_FALSE(utils->writeValueVectorToFile(ValueVector{Value(1), Value()}, path));
    // The old text being intact after two failures shows the target is not emptied before the
    // values are known to be writable.
    EXPECT_EQ(readFile(path), "old");
    // Missing parent folders are not created for a write, whatever the content, even an empty map.
    EXPECT_FALSE(utils->writeValueVectorToFile(ValueVector{Value(1)}, temp / "no/such/dir/v.plist"));
    EXPECT_FALSE(utils->writeValueMapToFile(ValueMap{}, temp / "no/such/dir/m.plist"));
}

} // namespace
