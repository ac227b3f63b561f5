/*
 * Pins down the behaviour of engine::Value, a holder for one scalar, text, list or map at a time.
 * The tests cover conversion between the stored types, the type each constructor or assignment
 * selects, deep copies and emptying moves, reset and clear, and the exact text of descriptions.
 * Two tests swap a process-wide locale to show that number text does not depend on it; they
 * collect their results first, restore the locale, and only then compare.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale>
#include <string>
#include <utility>

using engine::Value;
using engine::ValueMap;
using engine::ValueMapIntKey;
using engine::ValueVector;

namespace {

// One row of the conversion table: a stored value and what each accessor must return for it. There
// is no float column, because the loop derives that expectation from asDouble.
struct ConversionCase {
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    std::string asString;
};

// A list inside a list, used both where containers must convert to zero and where the description
// must indent a second level.
Value nestedVector() {
    return Value(ValueVector{Value(1), Value(ValueVector{Value(2)})});
}

}  // namespace

TEST(ValueTest, ConvertsEveryStoredTypeToEveryScalar) {
    // Containers convert to zero, false and no text even when they hold entries. Text is read as a
    // number from its start, so "12abc" gives 12 and "abc" gives 0.
    const ConversionCase cases[] = {
        {"none", Value(), 0, 0, 0u, 0.0, false, ""},
        {"byte A", Value(static_cast<unsigned char>(65)), 65, 65, 65u, 65.0, true, "A"},
        {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0, 0u, 0.0, false, std::string(1, '\0')},
        {"int -3", Value(-3), 253, -3, 4294967293u, -3.0, true, "-3"},
        {"int 300", Value(300), 44, 300, 300u, 300.0, true, "300"},
        {"int 0", Value(0), 0, 0, 0u, 0.0, false, "0"},
        {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967295.0, true, "4294967295"},
        {"float -2.7", Value(-2.7f), 254, -2, 0u, static_cast<double>(-2.7f), true, "-2.7000000"},
        {"float 0.5", Value(0.5f), 0, 0, 0u, 0.5, true, "0.5000000"},
        {"float 1e20 saturates", Value(1e20f), 255, INT_MAX, UINT_MAX, static_cast<double>(1e20f), true,
         "100000002004087734272.0000000"},
        {"double 0.1", Value(0.1), 0, 0, 0u, 0.1, true, "0.1000000000000000"},
        {"double 300.9", Value(300.9), 44, 300, 300u, 300.9, true, "300.8999999999999773"},
        {"double 3e10 saturates", Value(3e10), 255, INT_MAX, UINT_MAX, 3e10, true,
         "30000000000.0000000000000000"},
        {"double -3e10 saturates", Value(-3e10), 0, INT_MIN, 0u, -3e10, true,
         "-30000000000.0000000000000000"},
        {"double -0", Value(-0.0), 0, 0, 0u, -0.0, false, "-0.0000000000000000"},
        {"true", Value(true), 1, 1, 1u, 1.0, true, "true"},
        {"false", Value(false), 0, 0, 0u, 0.0, false, "false"},
        {"text 12abc", Value("12abc"), 12, 12, 12u, 12.0, true, "12abc"},
        {"text abc", Value("abc"), 0, 0, 0u, 0.0, true, "abc"},
        {"text 300", Value("300"), 44, 300, 300u, 300.0, true, "300"},
        {"text -1", Value("-1"), 255, -1, 4294967295u, -1.0, true, "-1"},
        {"text pi cut to 7 decimals", Value("3.14159265358"), 3, 3, 3u, 3.1415926, true, "3.14159265358"},
        {"text 0", Value("0"), 0, 0, 0u, 0.0, false, "0"},
        {"text false", Value("false"), 0, 0, 0u, 0.0, false, "false"},
        {"text empty", Value(""), 0, 0, 0u, 0.0, true, ""},
        {"text False", Value("False"), 0, 0, 0u, 0.0, true, "False"},
        {"text no", Value("no"), 0, 0, 0u, 0.0, true, "no"},
        {"text 00", Value("00"), 0, 0, 0u, 0.0, true, "00"},
        {"vector", nestedVector(), 0, 0, 0u, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0u, 0.0, false, ""},
        {"int-key map", Value(ValueMapIntKey{{1, Value(1)}}), 0, 0, 0u, 0.0, false, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A byte is the low 8 bits of the integer result: 300 gives 300 - 256 = 44 and -3 gives
        // 253. Floating values go through the integer as well, so -2.7 becomes -2 and then 254,
        // and 3e10 becomes INT_MAX and then 255.
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // A negative integer wraps, so -3 gives 4294967293, but a negative float or double stops
        // at 0. Text follows the integer rule: "-1" gives 4294967295.
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        // This comparison treats -0.0 and 0.0 as equal, so the sign of the "double -0" row is
        // proved only by its text.
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        // For text, only "0" and "false" are false, and the match is exact: "False", "no", "00"
        // and even empty text count as true.
        EXPECT_EQ(c.value.asBool(), c.asBool);
        // Floats print 7 decimals and doubles 16, without an exponent, so 1e20f shows the digits
        // of its nearest float. A zero byte gives a string of length one holding NUL, not an empty
        // string.
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(ValueTest, ConstructorsAndAssignmentsSetTheType) {
    EXPECT_EQ(Value().getType(), Value::Type::None);
    EXPECT_EQ(Value(static_cast<unsigned char>(1)).getType(), Value::Type::Byte);
    EXPECT_EQ(Value(1).getType(), Value::Type::Integer);
    EXPECT_EQ(Value(1u).getType(), Value::Type::Unsigned);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::Float);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::Double);
    EXPECT_EQ(Value(true).getType(), Value::Type::Boolean);
    EXPECT_EQ(Value(std::string("s")).getType(), Value::Type::String);
    EXPECT_EQ(Value(ValueVector{}).getType(), Value::Type::Vector);
    EXPECT_EQ(Value(ValueMap{}).getType(), Value::Type::Map);
    EXPECT_EQ(Value(ValueMapIntKey{}).getType(), Value::Type::IntKeyMap);

    // A typed null pointer selects the text overloads. The result is a String value, not None, for
    // construction here and for assignment further down.
    const char* nothing = nullptr;
    Value fromNull(nothing);
    EXPECT_EQ(fromNull.getType(), Value::Type::String);
    EXPECT_EQ(fromNull.asString(), "");

    // Each assignment replaces a payload of another kind, a heap one included.
    Value v(ValueMap{{"k", Value("deep")}});
    v = 7;
    EXPECT_EQ(v.getType(), Value::Type::Integer);
    EXPECT_EQ(v.asInt(), 7);
    v = "text";
    // Without an overload for const char*, a literal would convert to bool in preference to
    // std::string, and the type here would be Boolean.
    EXPECT_EQ(v.getType(), Value::Type::String);
    v = std::string("again");
    EXPECT_EQ(v.asString(), "again");
    v = nothing;
    EXPECT_EQ(v.getType(), Value::Type::String);
    EXPECT_EQ(v.asString(), "");
    v = 2.5f;
    EXPECT_EQ(v.getType(), Value::Type::Float);
    EXPECT_EQ(v.asFloat(), 2.5f);
    v = 1.25;
    EXPECT_EQ(v.getType(), Value::Type::Double);
    v = false;
    EXPECT_EQ(v.getType(), Value::Type::Boolean);
    EXPECT_FALSE(v.asBool());
}

TEST(ValueTest, CopyIsDeepAndMoveEmptiesTheSource) {
    ValueMap inner{{"n", Value(1)}};
    Value source(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value("x")})}});

    Value copy(source);
    // Writes two levels down in the copy. If the copy shared any nested container with the source,
    // the 99 or the extra list entry would show up in the checks on the source.
    copy.asValueMap()["inner"].asValueMap()["n"] = 99;
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    EXPECT_EQ(source.asValueMap().at("inner").asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(source.asValueMap().at("list").asValueVector().size(), 1u);

    // Copy-assigning over an existing map reuses it but ends with exactly the source's entries.
    Value assigned(ValueMap{{"stale", Value(5)}});
    assigned = source;
    EXPECT_EQ(assigned.asValueMap().count("stale"), 0u);
    EXPECT_EQ(assigned.asValueMap().at("list").asValueVector().at(0).asString(), "x");

    Value moved(std::move(copy));
    // Reading the moved-from object is intended: a move must leave it as None, not merely in some
    // valid state.
    EXPECT_EQ(copy.getType(), Value::Type::None);
    EXPECT_EQ(moved.asValueMap().at("inner").asValueMap().at("n").asInt(), 99);

    Value target("old");
    // Moving onto a value that already holds text must replace that payload and its type.
    target = std::move(moved);
    EXPECT_EQ(moved.getType(), Value::Type::None);
    EXPECT_EQ(target.getType(), Value::Type::Map);
}

TEST(ValueTest, SelfAssignmentKeepsTheValue) {
    Value v(ValueVector{Value("a"), Value(ValueMap{{"b", Value(2)}})});
    Value& alias = v;
    // Source and destination are the same object here, so an assignment that dropped its old
    // payload before reading the source would lose the list.
    v = alias;
    EXPECT_EQ(v.asValueVector().size(), 2u);
    EXPECT_EQ(v.asValueVector()[1].asValueMap().at("b").asInt(), 2);
    // A self-move is the exception to the rule that a moved-from value becomes None: the list must
    // survive.
    v = std::move(alias);
    EXPECT_EQ(v.getType(), Value::Type::Vector);
    EXPECT_EQ(v.asValueVector()[0].asString(), "a");
}

TEST(ValueTest, MapCopiesCarryTheMaximumLoadFactor) {
    ValueMap loose;
    // The load factor is set before the first insertion, and differs from the hash map default of
    // 1.0 so that a copy which loses it can be noticed.
    loose.max_load_factor(0.25f);
    loose["a"] = Value(1);

    EXPECT_FLOAT_EQ(Value(loose).asValueMap().max_load_factor(), 0.25f);

    Value target;
    // A map made by reset starts with the default factor of 1.0, so a later 0.25 can only have
    // come from the assigned value.
    target.reset(Value::Type::Map);
    EXPECT_FLOAT_EQ(target.asValueMap().max_load_factor(), 1.0f);
    target = Value(loose);
    Value copied;
    copied.reset(Value::Type::Map);
    // Copy-assigns map over map. The destination already has a map with factor 1.0, so copying the
    // entries alone would leave the wrong factor behind.
    copied = target;
    EXPECT_FLOAT_EQ(copied.asValueMap().max_load_factor(), 0.25f);
    EXPECT_EQ(copied.asValueMap().at("a").asInt(), 1);
}

TEST(ValueTest, ResetKeepsAMatchingPayloadAndClearsAnyOther) {
    Value v(ValueVector{Value(1)});
    // Resetting to the type already held is not a clear: the one entry stays. A reset to another
    // type starts from that type's empty or zero value, and only clear goes back to None.
    v.reset(Value::Type::Vector);
    EXPECT_EQ(v.asValueVector().size(), 1u);

    v.reset(Value::Type::IntKeyMap);
    EXPECT_EQ(v.getType(), Value::Type::IntKeyMap);
    EXPECT_TRUE(v.asIntKeyMap().empty());

    v.reset(Value::Type::String);
    EXPECT_EQ(v.asString(), "");

    v.reset(Value::Type::Integer);
    EXPECT_EQ(v.asInt(), 0);

    v.clear();
    EXPECT_EQ(v.getType(), Value::Type::None);
    EXPECT_TRUE(v.isNull());
}

TEST(ValueTest, SharedEmptyConstants) {
    EXPECT_EQ(Value::Null.getType(), Value::Type::None);
    EXPECT_TRUE(engine::ValueVectorNull.empty());
    EXPECT_TRUE(engine::ValueMapNull.empty());
    EXPECT_TRUE(engine::ValueMapIntKeyNull.empty());
    EXPECT_FLOAT_EQ(engine::ValueMapNull.max_load_factor(), 1.0f);
}

TEST(ValueTest, DescriptionFormat) {
    // The text begins and ends with a line feed. Entries are indented by one tab per level, and a
    // nested container opens on its own line below its key, which leaves a space after the colon.
    // The maps here have one entry because the order of a hash map is not fixed.
    const struct {
        const char* name;
        Value value;
        const char* text;
    } cases[] = {
        {"none", Value(), "\n\n"},
        {"integer", Value(-3), "\n-3\n"},
        {"float", Value(0.5f), "\n0.5000000\n"},
        {"string", Value("hi"), "\nhi\n"},
        {"map of one", Value(ValueMap{{"a", Value(1)}}), "\n{\n\ta: 1\n}\n"},
        {"nested vector", nestedVector(), "\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n"},
        {"empty vector", Value(ValueVector{}), "\n[\n]\n"},
        {"int keys", Value(ValueMapIntKey{{-7, Value(true)}}), "\n{\n\t-7: true\n}\n"},
        {"vector in map", Value(ValueMap{{"k", Value(ValueVector{Value(0.1)})}}),
         "\n{\n\tk: \n\t[\n\t\t0: 0.1000000000000000\n\t]\n}\n"},
        {"map in vector in map",
         Value(ValueMap{{"k", Value(ValueVector{Value(ValueMap{{"z", Value()}})})}}),
         "\n{\n\tk: \n\t[\n\t\t0: \n\t\t{\n\t\t\tz: \n\t\t}\n\t]\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getDescription(), c.text);
    }
}

namespace {

// A comma decimal point with digit grouping, as many users have it.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character's numeric value is the group size, hence "\3" and not "3". With it 1234567
    // would print as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST(ValueTest, NumberTextIgnoresTheGlobalStreamLocale) {
    // The new locale takes ownership of the facet, so nothing has to delete it. Streams created
    // from here on pick up the global locale unless they are given another.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string floatText = Value(1234.5f).asString();
    const std::string doubleText = Value(1234.5).asString();
    const std::string intText = Value(1234567).asString();
    const std::string description = Value(ValueVector{Value(0.25f), Value(4000000000u)}).getDescription();
    // Restored before the comparisons, so that the messages of a failing check and the tests that
    // follow are not formatted with commas.
    std::locale::global(saved);

    EXPECT_EQ(floatText, "1234.5000000");
    EXPECT_EQ(doubleText, "1234.5000000000000000");
    EXPECT_EQ(intText, "1234567");
    EXPECT_EQ(description, "\n[\n\t0: 0.2500000\n\t1: 4000000000\n]\n");
}

TEST(ValueTest, NumbersIgnoreACommaDecimalCLocale) {
    // The name is copied into a string because the setlocale calls below may overwrite the
    // returned buffer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
        // A failed call returns null and leaves the locale as it was. The first name that works
        // stays in effect, and the skip path therefore has nothing to restore.
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = true;
            break;
        }
    }
    if (!found) {
        GTEST_SKIP() << "no comma-decimal locale is installed";
    }
    const std::string floatText = Value(0.5f).asString();
    const std::string doubleText = Value(-2.25).asString();
    // The reading direction: a parser that followed the locale would stop at the point and return
    // 2.
    const double parsed = Value("2.5").asDouble();
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(floatText, "0.5000000");
    EXPECT_EQ(doubleText, "-2.2500000000000000");
    EXPECT_DOUBLE_EQ(parsed, 2.5);
}
