#include "engine/platform/BinaryPropertyList.h"

#include "engine/base/UtfConversion.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr char kMark[] = "bplist00";
constexpr std::size_t kMarkLength = sizeof(kMark) - 1;
constexpr std::size_t kTrailerLength = 32;

// Deeper nesting than any real property list; it keeps hostile input off the stack's end.
constexpr int kMaxNesting = 256;

enum Kind : unsigned char {
    kSingleton = 0x0,
    kInteger = 0x1,
    kReal = 0x2,
    kAsciiText = 0x5,
    kUtf16Text = 0x6,
    kArray = 0xA,
    kDictionary = 0xD,
};

constexpr unsigned char kFalse = 0x08;
constexpr unsigned char kTrue = 0x09;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string utf8FromUtf32(const std::u32string& text)
{
    std::string out(text.size() * 4, '\0');
    const char32_t* source = text.data();
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    const auto* start = target;
    convertUtf32ToUtf8(&source, source + text.size(), &target, target + out.size(), Utf8ConversionFlag::Strict);
    out.resize(static_cast<std::size_t>(target - start));
    return out;
}

} // namespace

bool BinaryPropertyList::isBinary(const char* bytes, std::size_t size)
{
    return bytes && size >= kMarkLength && std::memcmp(bytes, kMark, kMarkLength) == 0;
}

Value BinaryPropertyList::read(const char* bytes, std::size_t size)
{
    if (!isBinary(bytes, size))
        return Value();
    BinaryPropertyList list(reinterpret_cast<const unsigned char*>(bytes), size);
    if (!list.readTrailer())
        return Value();
    Value top = list.object(list.topObject, 0);
    return list.exhausted ? Value() : top;
}

BinaryPropertyList::BinaryPropertyList(const unsigned char* bytes, std::size_t size)
    : bytes(bytes)
    , size(size)
    , budget(size)
{
}

bool BinaryPropertyList::readTrailer()
{
    if (size < kMarkLength + 1 + kTrailerLength)
        return false;
    const std::size_t trailer = size - kTrailerLength;
    offsetWidth = bytes[trailer + 6];
    referenceWidth = bytes[trailer + 7];
    objectCount = bigEndian(trailer + 8, 8);
    topObject = bigEndian(trailer + 16, 8);
    const std::uint64_t tableStart = bigEndian(trailer + 24, 8);
    if (offsetWidth < 1 || offsetWidth > 8 || referenceWidth < 1 || referenceWidth > 8)
        return false;
    if (objectCount == 0 || topObject >= objectCount || tableStart <= kMarkLength || tableStart > trailer)
        return false;
    if (objectCount > (trailer - tableStart) / offsetWidth)
        return false;
    objectsEnd = static_cast<std::size_t>(tableStart);
    return true;
}

std::size_t BinaryPropertyList::objectStart(std::uint64_t ref) const
{
    if (ref >= objectCount)
        return 0;
    const std::uint64_t at = bigEndian(objectsEnd + static_cast<std::size_t>(ref) * offsetWidth, offsetWidth);
    return at >= kMarkLength && at < objectsEnd ? static_cast<std::size_t>(at) : 0;
}

// A count too large for the marker's four bits follows it as an integer object.
bool BinaryPropertyList::readCount(std::size_t at, std::uint64_t& count, std::size_t& contents) const
{
    count = bytes[at] & 0x0F;
    contents = at + 1;
    if (count != 0x0F)
        return true;
    if (!holds(contents, 1) || bytes[contents] >> 4 != kInteger)
        return false;
    const unsigned width = 1u << (bytes[contents] & 0x0F);
    if (width > 8 || !holds(contents + 1, width))
        return false;
    count = bigEndian(contents + 1, width);
    contents += 1 + width;
    return true;
}

bool BinaryPropertyList::readReference(std::size_t at, std::uint64_t& ref) const
{
    ref = bigEndian(at, referenceWidth);
    return ref < objectCount;
}

Value BinaryPropertyList::object(std::uint64_t ref, int depth)
{
    if (exhausted || budget == 0) {
        exhausted = true;
        return Value();
    }
    --budget;
    const std::size_t at = objectStart(ref);
    if (at == 0 || depth > kMaxNesting)
        return Value();
    const unsigned char marker = bytes[at];
    switch (marker >> 4) {
    case kSingleton:
        return marker == kTrue || marker == kFalse ? Value(marker == kTrue) : Value();
    case kInteger:
        return integer(at, 1u << (marker & 0x0F));
    case kReal:
        return real(at, 1u << (marker & 0x0F));
    case kAsciiText:
        return asciiText(at);
    case kUtf16Text:
        return utf16Text(at);
    case kArray:
        return array(at, depth);
    case kDictionary:
        return dictionary(at, depth);
    default:
        return Value();
    }
}

// Integers of every width keep their low 32 bits; the widest, of 16 bytes, ends in them too.
Value BinaryPropertyList::integer(std::size_t at, unsigned width) const
{
    if (width > 16 || !holds(at + 1, width))
        return Value();
    const unsigned low = width < 4 ? width : 4;
    return Value(static_cast<int>(static_cast<std::int32_t>(bigEndian(at + 1 + width - low, low))));
}

Value BinaryPropertyList::real(std::size_t at, unsigned width) const
{
    if ((width != 4 && width != 8) || !holds(at + 1, width))
        return Value();
    if (width == 4) {
        const auto bits = static_cast<std::uint32_t>(bigEndian(at + 1, 4));
        float number = 0;
        std::memcpy(&number, &bits, sizeof(number));
        return Value(number);
    }
    const std::uint64_t bits = bigEndian(at + 1, 8);
    double number = 0;
    std::memcpy(&number, &bits, sizeof(number));
    return Value(number);
}

Value BinaryPropertyList::asciiText(std::size_t at) const
{
    std::uint64_t length = 0;
    std::size_t contents = 0;
    if (!readCount(at, length, contents) || !holds(contents, length))
        return Value();
    const char* text = reinterpret_cast<const char*>(bytes + contents);
    const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(length));
    return Value(std::string(text, nul ? static_cast<const char*>(nul) : text + length));
}

// A surrogate that is not half of a pair has no UTF-8 form and reads as U+FFFD.
Value BinaryPropertyList::utf16Text(std::size_t at) const
{
    std::uint64_t units = 0;
    std::size_t contents = 0;
    if (!readCount(at, units, contents) || units > size || !holds(contents, units * 2))
        return Value();
    std::u32string text;
    text.reserve(static_cast<std::size_t>(units));
    for (std::uint64_t i = 0; i < units; ++i) {
        auto unit = static_cast<char32_t>(bigEndian(contents + i * 2, 2));
        if (unit == 0)
            break;
        if (isHighSurrogate(unit) && i + 1 < units) {
            const auto next = static_cast<char32_t>(bigEndian(contents + (i + 1) * 2, 2));
            if (isLowSurrogate(next)) {
                text.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        text.push_back(isHighSurrogate(unit) || isLowSurrogate(unit) ? U'\uFFFD' : unit);
    }
    return Value(utf8FromUtf32(text));
}

Value BinaryPropertyList::array(std::size_t at, int depth)
{
    std::uint64_t count = 0;
    std::size_t refs = 0;
    if (!readCount(at, count, refs) || count > size || !holds(refs, count * referenceWidth))
        return Value();
    ValueVector vector;
    vector.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t ref = 0;
        vector.push_back(readReference(refs + i * referenceWidth, ref) ? object(ref, depth + 1) : Value());
    }
    return Value(std::move(vector));
}

// A later equal key replaces an earlier one.
Value BinaryPropertyList::dictionary(std::size_t at, int depth)
{
    std::uint64_t count = 0;
    std::size_t keys = 0;
    if (!readCount(at, count, keys) || count > size || !holds(keys, count * 2 * referenceWidth))
        return Value();
    const std::size_t values = keys + static_cast<std::size_t>(count) * referenceWidth;
    ValueMap map;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t keyRef = 0;
        if (!readReference(keys + i * referenceWidth, keyRef))
            continue;
        const std::size_t keyAt = objectStart(keyRef);
        if (keyAt == 0 || (bytes[keyAt] >> 4 != kAsciiText && bytes[keyAt] >> 4 != kUtf16Text))
            continue;
        Value key = object(keyRef, depth + 1);
        if (key.getType() != Value::Type::String)
            continue;
        std::uint64_t valueRef = 0;
        const bool valueFound = readReference(values + i * referenceWidth, valueRef);
        map[key.asString()] = valueFound ? object(valueRef, depth + 1) : Value();
    }
    return Value(std::move(map));
}

std::uint64_t BinaryPropertyList::bigEndian(std::size_t at, unsigned width) const
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

bool BinaryPropertyList::holds(std::size_t at, std::uint64_t length) const
{
    return at <= objectsEnd && length <= objectsEnd - at;
}

} // namespace engine
