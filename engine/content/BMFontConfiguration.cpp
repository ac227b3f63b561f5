/*
 * Reads a bitmap font description, in text or binary form, into glyph, kerning, padding and
 * line-height tables plus the path of the page image. create loads the file and initWithContents
 * picks the format from its first bytes. Text is cut into lines that are dispatched by prefix,
 * binary data into typed blocks, and both forms fill the same members. Malformed pieces are mostly
 * skipped rather than reported. Once loaded, getKerningsForText looks up neighbouring character
 * pairs in the kerning table.
 */
#include "engine/content/BMFontConfiguration.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

constexpr size_t kMaxLineLength = 511;
constexpr size_t kMaxPageNameLength = 254;

// Finds key in line from pos; on success pos moves past it.
bool findKey(const std::string& line, size_t& pos, const char* key)
{
    // A plain substring search that starts at pos, so keys read with a shared pos must appear in
    // the line in the order they are asked for.
    const size_t at = line.find(key, pos);
    if (at == std::string::npos) {
        return false;
    }
    pos = at + std::strlen(key);
    return true;
}

// Reads a number the way the C conversions do: blanks skipped, stops at the first character
// that does not fit. The target keeps its value when no digits follow.
template <class T>
void readNumber(const std::string& line, size_t pos, T& out)
{
    const char* start = line.c_str() + pos;
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>) {
        const float value = std::strtof(start, &end);
        if (end != start) {
            out = value;
        }
    } else if constexpr (std::is_unsigned_v<T>) {
        const unsigned long value = std::strtoul(start, &end, 10);
        if (end != start) {
            out = static_cast<T>(value);
        }
    } else {
        const long value = std::strtol(start, &end, 10);
        if (end != start) {
            out = static_cast<T>(value);
        }
    }
}

// True means the key was found, even if no number follows it; out then keeps its value. pos ends
// just after the key, not after the number.
template <class T>
bool readKey(const std::string& line, size_t& pos, const char* key, T& out)
{
    if (!findKey(line, pos, key)) {
        return false;
    }
    readNumber(line, pos, out);
    return true;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

uint16_t u16At(const uint8_t* p)
{
    // Assembles little-endian bytes by hand, which works on any host byte order and at any
    // alignment: 0x34, 0x12 gives 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32At(const uint8_t* p)
{
    // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A page image must sit beside the .fnt file or below it.
bool isSafePageName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    // Compares whole path components, so "a/../b.png" is refused while "a..b.png" passes. After
    // the last component end equals the size, and start then moves past it and ends the loop.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    const Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    if (data.isEmpty()) {
        return nullptr;
    }
    auto* configuration = new (std::nothrow) BMFontConfiguration();
    // Built with an explicit length so that the NUL bytes of a binary file survive.
    const std::string contents(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    if (configuration == nullptr || !configuration->initWithContents(contents, fntFile)) {
        if (configuration != nullptr) {
            configuration->release();
        }
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

// True means the format was accepted, not that any glyph was read, because unusable lines and
// blocks are passed over.
bool BMFontConfiguration::initWithContents(const std::string& contents, const std::string& fntFile)
{
    if (contents.empty()) {
        return false;
    }
    if (contents.size() >= 3 && contents.compare(0, 3, "BMF") == 0) {
        parseBinary(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), fntFile);
        return true;
    }
    // A leading NUL can begin neither the binary signature nor a line of text.
    if (contents[0] == '\0') {
        return false;
    }
    return parseText(contents, fntFile);
}

bool BMFontConfiguration::parseText(const std::string& contents, const std::string& fntFile)
{
    size_t start = 0;
    // The text after the last line feed is not a line.
    for (size_t end = contents.find('\n'); end != std::string::npos; end = contents.find('\n', start)) {
        // Only the first 511 characters are kept. The next search starts after the line feed, so
        // the cut-off rest is never taken for a line of its own.
        std::string line = contents.substr(start, std::min(end - start, kMaxLineLength));
        // Bytes after a NUL are not part of the line, as for a C string.
        line.resize(std::strlen(line.c_str()));
        parseLine(line, fntFile);
        start = end + 1;
    }
    return true;
}

void BMFontConfiguration::parseLine(const std::string& line, const std::string& fntFile)
{
    if (startsWith(line, "info face")) {
        size_t pos = 0;
        readKey(line, pos, "size=", _fontSize);
        // Searches from the beginning again, so padding= is found even when it stands before
        // size=.
        pos = 0;
        if (findKey(line, pos, "padding=")) {
            // The order of the list is the order in the file: "padding=1,2,3,4" sets top 1, right
            // 2, bottom 3, left 4. Without a further comma the remaining sides keep their values.
            int32_t* fields[] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
            for (int32_t* field : fields) {
                readNumber(line, pos, *field);
                const size_t comma = line.find(',', pos);
                if (comma == std::string::npos) {
                    break;
                }
                pos = comma + 1;
            }
        }
    } else if (startsWith(line, "common lineHeight")) {
        size_t pos = 0;
        readKey(line, pos, "lineHeight=", _commonHeight);
    } else if (startsWith(line, "page id")) {
        parsePageLine(line, fntFile);
    } else if (startsWith(line, "chars c")) {
        // The count line: the char lines say it all.
    } else if (startsWith(line, "char")) {
        // The count line also begins with "char", so it has to be caught by the branch above; here
        // it would have no id= and would create a glyph 0.
        parseCharLine(line);
    } else if (startsWith(line, "kerning first")) {
        parseKerningLine(line);
    }
}

void BMFontConfiguration::parsePageLine(const std::string& line, const std::string& fntFile)
{
    // The name must be in double quotes; without both of them the line is ignored.
    const size_t open = line.find('"');
    if (open == std::string::npos) {
        return;
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return;
    }
    setAtlasName(line.substr(open + 1, std::min(close - open - 1, kMaxPageNameLength)), fntFile);
}

void BMFontConfiguration::setAtlasName(const std::string& name, const std::string& fntFile)
{
    // A refused name leaves _atlasName as it was; an accepted one replaces the name from an
    // earlier page.
    if (!isSafePageName(name)) {
        return;
    }
    _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
}

void BMFontConfiguration::parseCharLine(const std::string& line)
{
    size_t pos = 0;
    uint32_t id = 0;
    readKey(line, pos, "id=", id);
    // Creates the entry or reopens an existing one, so on a repeated id the keys missing from the
    // later line keep their earlier values.
    BMFontCharacter& character = _fontDefinitions[id];
    character.charId = id;
    float x = character.rect.origin.x, y = character.rect.origin.y;
    float width = character.rect.size.width, height = character.rect.size.height;
    // The && chain stops at the first missing key, and everything after it stays unchanged. Each
    // search continues behind the previous key, so the order here must match the file's.
    readKey(line, pos, "x=", x) && readKey(line, pos, "y=", y) && readKey(line, pos, "width=", width) &&
        readKey(line, pos, "height=", height) && readKey(line, pos, "xoffset=", character.xOffset) &&
        readKey(line, pos, "yoffset=", character.yOffset) && readKey(line, pos, "xadvance=", character.xAdvance);
    character.rect.setRect(x, y, width, height);
    _characterSet.insert(id);
}

void BMFontConfiguration::parseKerningLine(const std::string& line)
{
    size_t pos = 0;
    int32_t first = 0, second = 0, amount = 0;
    readKey(line, pos, "first=", first) && readKey(line, pos, "second=", second) &&
        readKey(line, pos, "amount=", amount);
    // Missing keys count as 0, and a later line for the same pair replaces the earlier amount.
    _kerningAmounts[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
}

void BMFontConfiguration::parseBinary(const uint8_t* bytes, size_t size, const std::string& fntFile)
{
    // Skips the three signature bytes and the one after them, which is not checked.
    size_t pos = 4;
    // A block whose declared size runs past the end is dropped with everything after it.
    while (pos < size && size - pos >= 5) {
        // A block starts with a type byte and a four-byte size that does not include these five
        // bytes. The loop tests pos < size first because size - pos is unsigned and would wrap for
        // a three-byte file.
        const uint8_t type = bytes[pos];
        const uint32_t blockSize = u32At(bytes + pos + 1);
        pos += 5;
        // Comparing with the bytes left, rather than adding blockSize to pos, cannot overflow.
        if (blockSize > size - pos) {
            return;
        }
        parseBinaryBlock(type, bytes + pos, blockSize, fntFile);
        pos += blockSize;
    }
}

void BMFontConfiguration::parseBinaryBlock(uint8_t type, const uint8_t* data, size_t size,
                                           const std::string& fntFile)
{
    switch (type) {
    case 1:
        // Each group of fields has its own length check, so a short block fills what it covers and
        // leaves the rest alone.
        if (size >= 2) {
            _fontSize = u16At(data);
        }
        if (size >= 11) {
            _padding.top = data[7];
            _padding.right = data[8];
            _padding.bottom = data[9];
            _padding.left = data[10];
        }
        break;
    case 2:
        if (size >= 2) {
            _commonHeight = u16At(data);
        }
        break;
    case 3: {
        // The search is bounded by the block, so a name without a terminating NUL ends with the
        // block. Only the first name is read.
        const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
        const size_t length = end != nullptr ? static_cast<size_t>(end - data) : size;
        setAtlasName(std::string(reinterpret_cast<const char*>(data), std::min(length, kMaxPageNameLength)), fntFile);
        break;
    }
    case 4:
        // Records are 20 bytes long and a partial one at the end is ignored: a block of 50 bytes
        // yields two glyphs.
        for (size_t at = 0; at + 20 <= size; at += 20) {
            const uint8_t* record = data + at;
            BMFontCharacter character;
            character.charId = u32At(record);
            character.rect.setRect(u16At(record + 4), u16At(record + 6), u16At(record + 8), u16At(record + 10));
            // Offsets and advance are signed: bytes 0xFE, 0xFF read as 65534 and become -2.
            character.xOffset = static_cast<int16_t>(u16At(record + 12));
            character.yOffset = static_cast<int16_t>(u16At(record + 14));
            character.xAdvance = static_cast<int16_t>(u16At(record + 16));
            // Replaces the whole entry, whereas a repeated char line in the text form updates it.
            _fontDefinitions[character.charId] = character;
            _characterSet.insert(character.charId);
        }
        break;
    case 5:
        // Records are 10 bytes: two four-byte character ids and a signed two-byte amount. A
        // partial record at the end is ignored.
        for (size_t at = 0; at + 10 <= size; at += 10) {
            const uint8_t* record = data + at;
            _kerningAmounts[kerningKey(u32At(record), u32At(record + 4))] = static_cast<int16_t>(u16At(record + 8));
        }
        break;
    default:
        break;
    }
}

// Entry i is the adjustment between characters i - 1 and i, so entry 0 is always 0. If only the
// pair A, V has an amount, -2, then "AVA" gives 0, -2, 0. The result is null for empty text or a
// failed allocation, and outNumLetters is set even then.
std::unique_ptr<int[]> BMFontConfiguration::getKerningsForText(const std::u32string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    // The trailing parentheses zero the array, which the loop relies on for pairs without an
    // entry.
    std::unique_ptr<int[]> amounts(new (std::nothrow) int[text.size()]());
    if (!amounts) {
        return nullptr;
    }
    for (size_t i = 1; i < text.size(); ++i) {
        auto it = _kerningAmounts.find(kerningKey(text[i - 1], text[i]));
        if (it != _kerningAmounts.end()) {
            amounts[i] = it->second;
        }
    }
    return amounts;
}

} // namespace engine
