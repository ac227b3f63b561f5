/*
 * Implements a variant whose _type tag says which member of the _field union is live. Scalars sit
 * in the union itself, while strings, vectors and maps are heap objects owned by exactly one
 * Value. Assignment goes through setScalar or reset, which clear the old payload when the type
 * changes, before the new content is stored. The as... methods convert between scalars and text,
 * and getDescription walks nested containers recursively to build an indented dump.
 */
#include "engine/base/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/base/Utils.h"

namespace engine {

const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// Out-of-range floats saturate instead of being undefined; NaN has no nearer limit, so it reads as 0.
int toInt32(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= 2147483648.0) {
        return INT_MAX;
    }
    // Values between -2147483649 and -2147483648 still truncate to INT_MIN, so the cast below
    // stays defined for them.
    if (d <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

unsigned int toUInt32(double d) {
    // Anything above -1 truncates to 0 and can be cast; from -1 down the cast would be undefined.
    if (std::isnan(d) || d <= -1.0) {
        return 0;
    }
    if (d >= 4294967296.0) {
        return UINT_MAX;
    }
    return static_cast<unsigned int>(d);
}

// atoi's result for a number that does not fit is undefined; this is what glibc's atoi does, made defined.
int textToInt(const std::string& s) {
    // Stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

// to_chars never consults a locale, so descriptions read the same for every user.
template <typename T>
std::string fixedText(T number, int precision) {
    // The largest double needs 309 digits before the point; with sign, point and 16 decimals that
    // makes 327 characters, so to_chars has room.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string integerText(T number) {
    // Room for any 64-bit integer, which takes at most 20 characters with its sign; vector indices
    // come through here as size_t.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

void appendTabs(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

// Declared ahead because describe and the container functions call each other, one level deeper
// for each nesting.
void describe(std::string& out, const Value& v, int depth);

// A nested container follows its "key: " on the same line and needs a line break first. At depth 0
// getDescription has already written one.
void openContainer(std::string& out, int depth, char bracket) {
    if (depth > 0) {
        out += '\n';
    }
    appendTabs(out, depth);
    out += bracket;
    out += '\n';
}

void closeContainer(std::string& out, int depth, char bracket) {
    appendTabs(out, depth);
    out += bracket;
    out += '\n';
}

void describeEntry(std::string& out, const std::string& key, const Value& item, int depth) {
    appendTabs(out, depth + 1);
    out += key;
    out += ": ";
    describe(out, item, depth + 1);
}

void describeVector(std::string& out, const ValueVector& items, int depth) {
    openContainer(out, depth, '[');
    for (size_t i = 0; i < items.size(); ++i) {
        describeEntry(out, integerText(i), items[i], depth);
    }
    closeContainer(out, depth, ']');
}

// Two overloads let describeMap serve both map types. The int one returns a temporary, which lives
// until the describeEntry call that uses it ends.
const std::string& keyText(const std::string& key) { return key; }

std::string keyText(int key) { return integerText(key); }

template <typename Map>
void describeMap(std::string& out, const Map& entries, int depth) {
    openContainer(out, depth, '{');
    // Entries come out in the map's own iteration order; nothing sorts them.
    for (const auto& [key, item] : entries) {
        describeEntry(out, keyText(key), item, depth);
    }
    closeContainer(out, depth, '}');
}

void describe(std::string& out, const Value& v, int depth) {
    switch (v.getType()) {
        case Value::Type::Vector:
            describeVector(out, v.asValueVector(), depth);
            break;
        case Value::Type::Map:
            describeMap(out, v.asValueMap(), depth);
            break;
        case Value::Type::IntKeyMap:
            describeMap(out, v.asIntKeyMap(), depth);
            break;
        // Scalars and text end their own line here; a None value adds just the line break.
        default:
            out += v.asString();
            out += '\n';
            break;
    }
}

// Heap payloads are made without throwing; a failed allocation leaves the value None.
template <typename T, typename... Args>
T* makeOwned(Args&&... args) {
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

}  // namespace

// Stores a new heap payload and its tag together, so a container or text tag never goes with a
// null pointer. The old payload is not freed, so the value must be empty when this is called.
template <typename T>
void Value::adopt(Type type, T* Payload::*member, T* owned) {
    _field.*member = owned;
    _type = owned != nullptr ? type : Type::None;
}

Value::Value() = default;

Value::Value(unsigned char v) : _type(Type::Byte) { _field.byteVal = v; }

Value::Value(int v) : _type(Type::Integer) { _field.intVal = v; }

Value::Value(unsigned int v) : _type(Type::Unsigned) { _field.unsignedVal = v; }

Value::Value(float v) : _type(Type::Float) { _field.floatVal = v; }

Value::Value(double v) : _type(Type::Double) { _field.doubleVal = v; }

Value::Value(bool v) : _type(Type::Boolean) { _field.boolVal = v; }

// Without this overload a string literal would convert to bool rather than to std::string. Null is
// taken as empty text.
Value::Value(const char* v) : Value(std::string(v ? v : "")) {}

Value::Value(const std::string& v) { adopt(Type::String, &Payload::strVal, makeOwned<std::string>(v)); }

Value::Value(const ValueVector& v) { adopt(Type::Vector, &Payload::vectorVal, makeOwned<ValueVector>(v)); }

// The payload object is still newly allocated; only the elements are taken over from the source.
Value::Value(ValueVector&& v) { adopt(Type::Vector, &Payload::vectorVal, makeOwned<ValueVector>(std::move(v))); }

// The map's copy constructor carries the source's maximum load factor over before the entries.
Value::Value(const ValueMap& v) { adopt(Type::Map, &Payload::mapVal, makeOwned<ValueMap>(v)); }

Value::Value(ValueMap&& v) { adopt(Type::Map, &Payload::mapVal, makeOwned<ValueMap>(std::move(v))); }

Value::Value(const ValueMapIntKey& v) { adopt(Type::IntKeyMap, &Payload::intKeyMapVal, makeOwned<ValueMapIntKey>(v)); }

Value::Value(ValueMapIntKey&& v) { adopt(Type::IntKeyMap, &Payload::intKeyMapVal, makeOwned<ValueMapIntKey>(std::move(v))); }

// Assignment inspects the old state first, so _type must already hold its default when this body
// runs.
Value::Value(const Value& other) { *this = other; }

Value::Value(Value&& other) noexcept { *this = std::move(other); }

Value::~Value() { clear(); }

// reset first gives this value the right type, keeping an existing payload of that type for reuse;
// copyPayload then fills it. If reset could not allocate, this value stays None.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        reset(other._type);
        copyPayload(other);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        clear();
        // raw has to span the whole union, since this one copy carries whichever member is live.
        _field.raw = other._field.raw;
        _type = other._type;
        // The source must forget the payload, or both destructors would delete it.
        other._field.raw = 0;
        other._type = Type::None;
    }
    return *this;
}

Value& Value::operator=(unsigned char v) {
    // Must come before the field is written, because a change of type zeroes the union.
    setScalar(Type::Byte);
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v) {
    setScalar(Type::Integer);
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v) {
    setScalar(Type::Unsigned);
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v) {
    setScalar(Type::Float);
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v) {
    setScalar(Type::Double);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v) {
    setScalar(Type::Boolean);
    _field.boolVal = v;
    return *this;
}

Value& Value::operator=(const char* v) {
    return *this = std::string(v ? v : "");
}

Value& Value::operator=(const std::string& v) {
    reset(Type::String);
    // Null only when reset failed to allocate; the value is then None and the text is dropped.
    if (_field.strVal) {
        *_field.strVal = v;
    }
    return *this;
}

// For scalar types only: given a text or container type, it would set the tag without creating a
// payload. An unchanged scalar type owns nothing, so the old number can simply be overwritten.
void Value::setScalar(Type type) {
    if (_type != type) {
        clear();
        _type = type;
    }
}

// Expects reset to have run with other's type. The heap cases copy into the payload that reset
// left, so the two values never share one, and they skip a payload that failed to allocate.
void Value::copyPayload(const Value& other) {
    switch (other._type) {
        case Type::None:
            break;
        case Type::Byte:
        case Type::Integer:
        case Type::Unsigned:
        case Type::Float:
        case Type::Double:
        case Type::Boolean:
            _field.raw = other._field.raw;
            break;
        case Type::String:
            if (_field.strVal) {
                *_field.strVal = *other._field.strVal;
            }
            break;
        case Type::Vector:
            if (_field.vectorVal && _field.vectorVal != other._field.vectorVal) {
                *_field.vectorVal = *other._field.vectorVal;
            }
            break;
        case Type::Map:
            if (_field.mapVal && _field.mapVal != other._field.mapVal) {
                // Set before the entries are copied, so that the source's limit is already in
                // force when they arrive.
                _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
                *_field.mapVal = *other._field.mapVal;
            }
            break;
        case Type::IntKeyMap:
            if (_field.intKeyMapVal && _field.intKeyMapVal != other._field.intKeyMapVal) {
                _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
                *_field.intKeyMapVal = *other._field.intKeyMapVal;
            }
            break;
    }
}

unsigned char Value::asByte() const {
    switch (_type) {
        case Type::Byte:
            return _field.byteVal;
        case Type::Integer:
        case Type::Unsigned:
        case Type::Float:
        case Type::Double:
        case Type::Boolean:
        case Type::String:
            // Goes through asInt and keeps the low 8 bits: 300 gives 44 and -1 gives 255.
            return static_cast<unsigned char>(asInt());
        default:
            return 0;
    }
}

int Value::asInt() const {
    switch (_type) {
        case Type::Byte:
            return _field.byteVal;
        case Type::Integer:
            return _field.intVal;
        case Type::Unsigned:
            // Large values wrap instead of saturating: 4294967295 reads as -1.
            return static_cast<int>(_field.unsignedVal);
        case Type::Float:
            return toInt32(_field.floatVal);
        case Type::Double:
            return toInt32(_field.doubleVal);
        case Type::Boolean:
            return _field.boolVal ? 1 : 0;
        case Type::String:
            return textToInt(*_field.strVal);
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::Byte:
            return _field.byteVal;
        case Type::Integer:
            // A negative integer wraps, so -1 gives 4294967295, while a float or double of -1
            // gives 0 through toUInt32.
            return static_cast<unsigned int>(_field.intVal);
        case Type::Unsigned:
            return _field.unsignedVal;
        case Type::Float:
            return toUInt32(_field.floatVal);
        case Type::Double:
            return toUInt32(_field.doubleVal);
        case Type::Boolean:
            return _field.boolVal ? 1u : 0u;
        case Type::String:
            // strtoul accepts a minus sign and negates the result, so "-1" reads as 4294967295,
            // like the integer.
            return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
        default:
            return 0;
    }
}

float Value::asFloat() const {
    // Returned directly to avoid a detour through double; other types are narrowed from asDouble.
    if (_type == Type::Float) {
        return _field.floatVal;
    }
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (_type) {
        case Type::Byte:
            return _field.byteVal;
        case Type::Integer:
            return _field.intVal;
        case Type::Unsigned:
            return _field.unsignedVal;
        case Type::Float:
            return _field.floatVal;
        case Type::Double:
            return _field.doubleVal;
        case Type::Boolean:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::String:
            // parseDouble keeps 7 digits after the point, so a double turned into text and back
            // can lose precision: 0.123456789 returns as 0.1234567.
            return utils::parseDouble(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::Byte:
            return _field.byteVal != 0;
        case Type::Integer:
            return _field.intVal != 0;
        case Type::Unsigned:
            return _field.unsignedVal != 0;
        case Type::Float:
            return _field.floatVal != 0.0f;
        case Type::Double:
            return _field.doubleVal != 0.0;
        case Type::Boolean:
            return _field.boolVal;
        case Type::String:
            // Only these two exact spellings are false; "0.0" and "False" both count as true.
            return *_field.strVal != "0" && *_field.strVal != "false";
        // A container reads as false even when it has entries.
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::Byte:
            // A byte becomes the character with that code, not its digits: 65 gives "A".
            return std::string(1, static_cast<char>(_field.byteVal));
        case Type::Integer:
            return integerText(_field.intVal);
        case Type::Unsigned:
            return integerText(_field.unsignedVal);
        case Type::Float:
            // The decimals are fixed and trailing zeros stay: 1.5 gives "1.5000000" here and 16
            // decimals as a double.
            return fixedText(_field.floatVal, 7);
        case Type::Double:
            return fixedText(_field.doubleVal, 16);
        case Type::Boolean:
            return _field.boolVal ? "true" : "false";
        case Type::String:
            return *_field.strVal;
        // Containers give empty text; describe handles them before it ever asks for a string.
        default:
            return {};
    }
}

// The container accessors check no type. The caller must know from getType that the matching
// member is live, since another type leaves unrelated bits or null in the pointer.
ValueVector& Value::asValueVector() { return *_field.vectorVal; }

const ValueVector& Value::asValueVector() const { return *_field.vectorVal; }

ValueMap& Value::asValueMap() { return *_field.mapVal; }

const ValueMap& Value::asValueMap() const { return *_field.mapVal; }

ValueMapIntKey& Value::asIntKeyMap() { return *_field.intKeyMapVal; }

const ValueMapIntKey& Value::asIntKeyMap() const { return *_field.intKeyMapVal; }

// A vector holding the integer 5 gives a line break, "[", a tabbed "0: 5" and "]", each on its own
// line.
std::string Value::getDescription() const {
    std::string out = "\n";
    describe(out, *this, 0);
    return out;
}

// The tag picks the pointer to delete, and deleting a container destroys the values nested in it.
// Zeroing the union and tag afterwards means a second call finds nothing to free.
void Value::clear() {
    switch (_type) {
        case Type::String:
            delete _field.strVal;
            break;
        case Type::Vector:
            delete _field.vectorVal;
            break;
        case Type::Map:
            delete _field.mapVal;
            break;
        case Type::IntKeyMap:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    _field.raw = 0;
    _type = Type::None;
}

void Value::reset(Type type) {
    // The old content stays in place when the type already matches, so callers must overwrite it
    // themselves.
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
        case Type::String:
            adopt(type, &Payload::strVal, makeOwned<std::string>());
            break;
        case Type::Vector:
            adopt(type, &Payload::vectorVal, makeOwned<ValueVector>());
            break;
        case Type::Map:
            adopt(type, &Payload::mapVal, makeOwned<ValueMap>());
            break;
        case Type::IntKeyMap:
            adopt(type, &Payload::intKeyMapVal, makeOwned<ValueMapIntKey>());
            break;
        // Scalars need no allocation; clear has zeroed the union, so they start from zero bits
        // until the caller stores a value.
        default:
            _type = type;
            break;
    }
}

}  // namespace engine
