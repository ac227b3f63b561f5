/*
 * Turns the bytes of a binary property list into a tree of Values in three steps. The trailer
 * gives the layout, a counting pass walks the references without building anything, and a
 * recursive pass then creates the values. Counting must come first: a shared object is copied into
 * each container that refers to it, so small input can unfold hugely, and a container inside
 * itself has no finite size. Both passes use the same helpers for offsets, counts and references,
 * so they agree on which objects are damaged. A bad trailer or a refused count empties the whole
 * result, while a damaged object costs only its own place.
 */
#include "engine/platform/BinaryPropertyList.h"

#include "engine/base/UtfConversion.h"
#include "engine/platform/Log.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr char kMark[] = "bplist00";
// The array's size includes the closing NUL, so one is taken off to leave the 8 bytes that are
// compared.
constexpr std::size_t kMarkLength = sizeof(kMark) - 1;
constexpr std::size_t kTrailerLength = 32;

// The most a list may unfold into, copies of shared objects included. A few hundred bytes can
// describe a tree of billions of values; no real list comes near these, and a list at both
// reads in under a second into some hundred megabytes.
constexpr std::uint64_t kMaxUnfoldedValues = std::uint64_t{1} << 20;
// Text is counted at its worst case: a UTF-16 text of 1000 units takes 3000 bytes of this
// allowance even if it turns out to be plain ASCII.
constexpr std::uint64_t kMaxUnfoldedTextBytes = std::uint64_t{32} << 20;
// The most bytes of UTF-8 one UTF-16 unit can become.
constexpr std::uint64_t kUtf8BytesPerUnit = 3;

// The high four bits of an object's first byte. The low four carry a width or a count, so 0x53 is
// an ASCII text of 3 characters.
enum Kind : unsigned char {
    kSingleton = 0x0,
    kInteger = 0x1,
    kReal = 0x2,
    kAsciiText = 0x5,
    kUtf16Text = 0x6,
    kArray = 0xA,
    kDictionary = 0xD,
};

// These are whole marker bytes, not kinds: both have the kind kSingleton in their high bits.
constexpr unsigned char kFalse = 0x08;
constexpr unsigned char kTrue = 0x09;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A code point takes at most four bytes of UTF-8, so the buffer cannot run short; it is cut
// afterwards to what was written. The strict conversion relies on utf16Text having replaced lone
// surrogates.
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
    // The order matters: measure() needs the widths and the object count that readTrailer() has
    // checked, and object() may build only what measure() has accepted.
    if (!list.readTrailer() || !list.measure())
        return Value();
    Value top = list.object(list.topObject, 0);
    // Logged once for the whole list, however many values were cut.
    if (list.cutDeep)
        printLog("Binary property list cut: values nested deeper than %d levels are left out", kMaxNesting);
    return top;
}

BinaryPropertyList::BinaryPropertyList(const unsigned char* bytes, std::size_t size)
    : bytes(bytes)
    , size(size)
{
}

bool BinaryPropertyList::readTrailer()
{
    // The smallest list is 8 bytes of mark, one byte of object or table and 32 of trailer, 41 in
    // all.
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
    // Dividing keeps a huge count from wrapping a product. With 100 bytes of table and 2-byte
    // offsets, at most 50 objects pass. This also bounds the arrays that measure() allocates by
    // the size of the input.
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
    // Zero can stand for damage because no object may start inside the mark.
    return at >= kMarkLength && at < objectsEnd ? static_cast<std::size_t>(at) : 0;
}

// A count too large for the marker's four bits follows it as an integer object.
bool BinaryPropertyList::readCount(std::size_t at, std::uint64_t& count, std::size_t& contents) const
{
    // 0xA3 is an array of 3 with its contents in the next byte. In 0xAF 0x10 0x14 the low bits are
    // full, so a one-byte integer follows, the count is 20 and the contents start three bytes
    // after the marker.
    count = bytes[at] & 0x0F;
    contents = at + 1;
    if (count != 0x0F)
        return true;
    if (!holds(contents, 1) || bytes[contents] >> 4 != kInteger)
        return false;
    // Only widths of 1, 2, 4 and 8 bytes pass, which is what bigEndian() can return whole.
    const unsigned width = 1u << (bytes[contents] & 0x0F);
    if (width > 8 || !holds(contents + 1, width))
        return false;
    count = bigEndian(contents + 1, width);
    contents += 1 + width;
    return true;
}

bool BinaryPropertyList::readReference(std::size_t at, std::uint64_t& ref) const
{
    // Only the value is checked here; the caller must have made sure through readContainer() that
    // the bytes lie within the objects.
    ref = bigEndian(at, referenceWidth);
    return ref < objectCount;
}

// A dictionary's references are its keys', then its values'.
bool BinaryPropertyList::readContainer(std::size_t at, unsigned referencesPerEntry, std::uint64_t& count,
                                       std::size_t& references) const
{
    // The count is compared with the size first, which limits the product below to sixteen times
    // the input's length.
    return readCount(at, count, references) && count <= size
        && holds(references, count * referencesPerEntry * referenceWidth);
}

bool BinaryPropertyList::isTextObject(std::uint64_t ref) const
{
    const std::size_t at = objectStart(ref);
    // Looks at the kind alone. A text with a damaged length still passes and is read as None
    // later.
    return at != 0 && (bytes[at] >> 4 == kAsciiText || bytes[at] >> 4 == kUtf16Text);
}

// Depth first without recursion, so that neither a long chain nor a loop can reach the
// stack's end; each object is counted once, and a reference to it adds its tally again.
bool BinaryPropertyList::measure()
{
    counts.assign(static_cast<std::size_t>(objectCount), Count::NotYet);
    tallies.assign(static_cast<std::size_t>(objectCount), Tally{});
    std::vector<OpenContainer> open;
    Tally total;
    if (!count(topObject, total, open))
        return false;
    while (!open.empty()) {
        OpenContainer& container = open.back();
        const std::uint64_t slots = container.dictionary ? container.entries * 2 : container.entries;
        if (container.next < slots) {
            // This may push onto the vector and move its elements, so `container` must not be used
            // afterwards; the loop fetches the top again.
            if (!followNextSlot(open))
                return false;
            continue;
        }
        // Copied out because pop_back() destroys the container it belongs to.
        const std::uint64_t ref = container.ref;
        tallies[ref] = container.tally;
        counts[ref] = Count::Done;
        open.pop_back();
        // An array of 10 numbers tallies 11. An outer array referring to it three times gets 11
        // here when it closes and 11 more from count() for each further reference, 34 with itself.
        if (!addWithinCeiling(open.empty() ? total : open.back().tally, tallies[ref]))
            return false;
    }
    return true;
}

bool BinaryPropertyList::count(std::uint64_t ref, Tally& into, std::vector<OpenContainer>& open)
{
    switch (counts[ref]) {
    case Count::Done:
        return addWithinCeiling(into, tallies[ref]);
    // An object still open is an ancestor of the one being followed, so this reference closes a
    // loop. One that is merely shared is already Done.
    case Count::Open:
        printLog("Binary property list refused: object %llu contains itself", static_cast<unsigned long long>(ref));
        return false;
    case Count::NotYet:
        break;
    }
    // Opening may move the open containers, and `into` with them: it is not touched after.
    if (openContainer(ref, open))
        return true;
    tallies[ref] = leafTally(ref);
    counts[ref] = Count::Done;
    return addWithinCeiling(into, tallies[ref]);
}

// A dictionary entry whose key is no text is passed over, its value with it, as reading does.
bool BinaryPropertyList::followNextSlot(std::vector<OpenContainer>& open)
{
    OpenContainer& container = open.back();
    const std::uint64_t slot = container.next++;
    const bool isKey = container.dictionary && slot % 2 == 0;
    // Keys and values are followed in turn although they are stored apart: with 3 entries, slots 0
    // to 5 use references 0, 3, 1, 4, 2 and 5.
    std::uint64_t index = slot;
    if (container.dictionary)
        index = isKey ? slot / 2 : container.entries + slot / 2;
    std::uint64_t ref = 0;
    if (!readReference(container.references + static_cast<std::size_t>(index) * referenceWidth, ref)
        || (isKey && !isTextObject(ref))) {
        if (isKey)
            ++container.next;
        // A bad reference in an array or as a dictionary value still becomes a None, so it counts
        // as one value.
        return addWithinCeiling(container.tally, Tally{1, 0});
    }
    return count(ref, container.tally, open);
}

// A damaged container reads as None, and so is counted as a leaf.
bool BinaryPropertyList::openContainer(std::uint64_t ref, std::vector<OpenContainer>& open)
{
    const std::size_t at = objectStart(ref);
    // False here means that the object has no references to follow, not that the list is refused.
    if (at == 0 || (bytes[at] >> 4 != kArray && bytes[at] >> 4 != kDictionary))
        return false;
    OpenContainer container;
    container.ref = ref;
    container.dictionary = bytes[at] >> 4 == kDictionary;
    if (!readContainer(at, container.dictionary ? 2 : 1, container.entries, container.references))
        return false;
    container.tally = Tally{1, 0};
    // Marked before its references are followed, or a loop back to it would go unnoticed.
    counts[ref] = Count::Open;
    open.push_back(container);
    return true;
}

BinaryPropertyList::Tally BinaryPropertyList::leafTally(std::uint64_t ref) const
{
    Tally tally{1, 0};
    const std::size_t at = objectStart(ref);
    std::uint64_t length = 0;
    std::size_t contents = 0;
    // The length is held to the input's size before it is doubled below, so the product cannot
    // wrap.
    if (at == 0 || !isTextObject(ref) || !readCount(at, length, contents) || length > size)
        return tally;
    if (bytes[at] >> 4 == kAsciiText && holds(contents, length))
        tally.textBytes = length;
    else if (bytes[at] >> 4 == kUtf16Text && holds(contents, length * 2))
        tally.textBytes = length * kUtf8BytesPerUnit;
    return tally;
}

// Each tally already counted is within the ceiling, so the sum cannot overflow.
bool BinaryPropertyList::addWithinCeiling(Tally& into, const Tally& more) const
{
    into.values += more.values;
    into.textBytes += more.textBytes;
    if (into.values <= kMaxUnfoldedValues && into.textBytes <= kMaxUnfoldedTextBytes)
        return true;
    printLog("Binary property list refused: it unfolds into more than %llu values or %llu bytes of text",
             static_cast<unsigned long long>(kMaxUnfoldedValues), static_cast<unsigned long long>(kMaxUnfoldedTextBytes));
    return false;
}

Value BinaryPropertyList::object(std::uint64_t ref, int depth)
{
    if (depth > kMaxNesting) {
        cutDeep = true;
        return Value();
    }
    const std::size_t at = objectStart(ref);
    if (at == 0)
        return Value();
    const unsigned char marker = bytes[at];
    switch (marker >> 4) {
    case kSingleton:
        // The other singletons have no value form and read as None.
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
    // An 8-byte integer is read from its last 4 bytes. Narrower ones are not sign-extended: a
    // single byte 0xFF gives 255, while four of them give -1.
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
        // Copying the bits reinterprets them as a floating-point number; a cast would convert the
        // integer's value instead.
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
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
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
    if (!readContainer(at, 1, count, refs))
        return Value();
    ValueVector vector;
    vector.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t ref = 0;
        // A bad reference keeps its slot as None, so later elements keep their index.
        vector.push_back(readReference(refs + i * referenceWidth, ref) ? object(ref, depth + 1) : Value());
    }
    return Value(std::move(vector));
}

// A later equal key replaces an earlier one.
Value BinaryPropertyList::dictionary(std::size_t at, int depth)
{
    std::uint64_t count = 0;
    std::size_t keys = 0;
    if (!readContainer(at, 2, count, keys))
        return Value();
    const std::size_t values = keys + static_cast<std::size_t>(count) * referenceWidth;
    ValueMap map;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t keyRef = 0;
        if (!readReference(keys + i * referenceWidth, keyRef))
            continue;
        // Tested before the key is built, because measure() passed over such entries and an
        // uncounted container must not be unfolded here.
        if (!isTextObject(keyRef))
            continue;
        Value key = object(keyRef, depth + 1);
        // A text key can still come back as None, when it is damaged or lies past the nesting
        // limit; its entry is then left out.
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
    // Nothing is checked here: callers must keep the range inside the buffer and the width at 8 or
    // less.
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

bool BinaryPropertyList::holds(std::size_t at, std::uint64_t length) const
{
    // Subtracting avoids the overflow that at + length could have. The bound is the start of the
    // offset table, so no object's contents can reach into the table or the trailer.
    return at <= objectsEnd && length <= objectsEnd - at;
}

} // namespace engine
