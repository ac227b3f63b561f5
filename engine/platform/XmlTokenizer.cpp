/*
 * Reads XML text with one cursor, _pos, and turns it into calls on the handler. parse() alternates
 * between content, read by parseText(), and markup, which parseMarkup() sorts by the bytes after
 * '<'. An element yields elementName, its attributes, attributesFinished, then whatever it holds,
 * and at last elementEnd. The strings handed over point into the caller's buffer, where entities
 * have been translated in place. The cursor only moves forward and is not reset, so a tokenizer
 * reads its text once.
 */
#include "engine/platform/XmlTokenizer.h"

#include "engine/base/UtfConversion.h"
#include "engine/platform/SAXEventHandler.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes of multi-byte UTF-8 characters pass as name characters, since only ASCII delimiters and
// white space are excluded.
bool isNameChar(char c)
{
    return c != '\0' && !isWhitespace(c) && std::strchr("/<>=?!\"'", c) == nullptr;
}

// The UTF-8 form of a code point at out (room for 4 bytes): its length, 0 if it has none.
std::size_t encodeUtf8(std::uint32_t code, char* out)
{
    const char32_t source[1] = {static_cast<char32_t>(code)};
    const char32_t* from = source;
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    const Utf8ConversionResult result =
        convertUtf32ToUtf8(&from, source + 1, &to, to + 4, Utf8ConversionFlag::Strict);
    return result == Utf8ConversionResult::Ok ? static_cast<std::size_t>(to - reinterpret_cast<std::uint8_t*>(out)) : 0;
}

int digitValue(char c, int base)
{
    // The start value lies above both bases, so a character that is no digit fails the last test,
    // as does 'a' in base 10.
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// "&#...;" at p (before end): the code point and the entity's length, or 0 when malformed.
std::size_t readNumericEntity(const char* p, const char* end, std::uint32_t& code)
{
    // The caller has checked that "&#" is there, so p + 2 is at most end.
    const char* q = p + 2;
    int base = 10;
    if (q < end && (*q == 'x' || *q == 'X')) {
        base = 16;
        ++q;
    }
    code = 0;
    const char* digits = q;
    for (; q < end && digitValue(*q, base) >= 0; ++q) {
        code = code * base + digitValue(*q, base);
        // Tested after each digit, so code stays small enough that the next multiplication cannot
        // overflow 32 bits, however many digits follow. For "&#x41;" code goes 4, then 4 * 16 + 1
        // = 65, and the length returned is 6.
        if (code > kMaxCodePoint) {
            return 0;
        }
    }
    // Zero is refused because a NUL byte would end the text early for a reader of C strings.
    if (q == digits || q >= end || *q != ';' || code == 0) {
        return 0;
    }
    return static_cast<std::size_t>(q + 1 - p);
}

// Replaces the entity at p with its character at out; returns the bytes consumed from p
// (0 when p holds no known entity, which is then kept as written).
std::size_t translateEntity(const char* p, const char* end, char* out, std::size_t& written)
{
    static constexpr struct {
        const char* text;
        char value;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : kNamed) {
        const std::size_t length = std::strlen(entity.text);
        if (static_cast<std::size_t>(end - p) >= length && std::memcmp(p, entity.text, length) == 0) {
            *out = entity.value;
            written = 1;
            return length;
        }
    }
    std::uint32_t code = 0;
    if (end - p >= 2 && p[1] == '#') {
        const std::size_t length = readNumericEntity(p, end, code);
        // Encoded into a local buffer first: out may be the same place as p, and a code without a
        // UTF-8 form must leave the entity there as written.
        char utf8[4];
        written = length != 0 ? encodeUtf8(code, utf8) : 0;
        if (written != 0) {
            std::memcpy(out, utf8, written);
            return length;
        }
    }
    return 0;
}

// Translates the entities of [begin, end) in place and returns the new end. Every entity is at
// least as long as its UTF-8 form, so the text only shrinks.
char* translateEntities(char* begin, char* end)
{
    char* out = begin;
    // One pass, and output is not read again: "&amp;lt;" gives "&lt;", not '<'. An '&' that starts
    // no known entity is copied like any other byte.
    for (char* p = begin; p < end;) {
        std::size_t written = 0;
        const std::size_t consumed = *p == '&' ? translateEntity(p, end, out, written) : 0;
        if (consumed != 0) {
            out += written;
            p += consumed;
        } else {
            *out++ = *p++;
        }
    }
    return out;
}

}  // namespace

XmlTokenizer::XmlTokenizer(char* text, std::size_t length, SAXEventHandler& handler)
    : _pos(text), _end(text + length), _handler(handler)
{
}

bool XmlTokenizer::atEnd() const
{
    // A NUL byte ends the text even before _end.
    return _pos >= _end || *_pos == '\0';
}

bool XmlTokenizer::startsWith(const char* literal) const
{
    const std::size_t length = std::strlen(literal);
    // The length is compared first, so memcmp never reads beyond _end.
    return static_cast<std::size_t>(_end - _pos) >= length && std::memcmp(_pos, literal, length) == 0;
}

void XmlTokenizer::skipByteOrderMark()
{
    if (startsWith("\xEF\xBB\xBF")) {
        _pos += 3;
    }
}

void XmlTokenizer::skipWhitespace()
{
    while (!atEnd() && isWhitespace(*_pos)) {
        ++_pos;
    }
}

// Leaves the cursor just behind the marker, or at the end of the text when there is none.
bool XmlTokenizer::skipPast(const char* marker)
{
    for (; !atEnd(); ++_pos) {
        if (startsWith(marker)) {
            _pos += std::strlen(marker);
            return true;
        }
    }
    return false;
}

bool XmlTokenizer::skipDocumentType()
{
    // A '>' inside the bracketed subset does not end the declaration: in "<!DOCTYPE a [<!ELEMENT b
    // (c)>]>" the first '>' is met at depth 1 and passed, the second at depth 0 ends it.
    int depth = 0;
    for (; !atEnd(); ++_pos) {
        if (*_pos == '[') {
            ++depth;
        } else if (*_pos == ']') {
            --depth;
        } else if (*_pos == '>' && depth <= 0) {
            ++_pos;
            return true;
        }
    }
    return false;
}

bool XmlTokenizer::parse()
{
    skipByteOrderMark();
    for (;;) {
        // Outside any element only white space and markup may stand. Both branches leave the
        // cursor behind the '<', where parseMarkup() expects it.
        if (_open.empty()) {
            skipWhitespace();
            if (atEnd()) {
                // Text that is empty or all white space also ends here, as a success without
                // events.
                return true;
            }
            if (*_pos != '<') {
                return false;
            }
            ++_pos;
        } else if (!parseText()) {
            return false;
        }
        if (!parseMarkup()) {
            return false;
        }
    }
}

// Reads the content up to the next '<' and steps over it. A run of white space alone gives
// no event.
bool XmlTokenizer::parseText()
{
    char* start = _pos;
    bool onlyWhitespace = true;
    while (!atEnd() && *_pos != '<') {
        // Judged before entities are translated, so a text of just "&#32;" is still reported, as
        // one space.
        onlyWhitespace = onlyWhitespace && isWhitespace(*_pos);
        ++_pos;
    }
    if (atEnd()) {
        return false;
    }
    // The cursor steps over the '<' before the NUL is written, as text that did not shrink puts
    // its NUL on that very byte.
    char* stop = _pos++;
    if (!onlyWhitespace) {
        char* textEnd = translateEntities(start, stop);
        *textEnd = '\0';
        _handler.text(start, static_cast<std::size_t>(textEnd - start));
    }
    return true;
}

bool XmlTokenizer::parseMarkup()
{
    if (atEnd()) {
        return false;
    }
    if (*_pos == '?') {
        return skipPast("?>");
    }
    if (startsWith("!--")) {
        return skipPast("-->");
    }
    if (startsWith("![CDATA[")) {
        return skipPast("]]>");
    }
    if (startsWith("!DOCTYPE")) {
        return skipDocumentType();
    }
    // Has to come after the three longer forms: it stops at the first '>', which a comment or a
    // document type may contain.
    if (*_pos == '!') {
        return skipPast(">");
    }
    if (*_pos == '/') {
        return parseClosingTag();
    }
    return parseElement();
}

bool XmlTokenizer::parseElement()
{
    char* name = _pos;
    while (!atEnd() && isNameChar(*_pos)) {
        ++_pos;
    }
    const auto length = static_cast<std::size_t>(_pos - name);
    if (length == 0) {
        return false;
    }
    // Passed with its length, as the byte after the name is still unread markup and cannot be
    // overwritten yet.
    _handler.elementName(name, length);
    for (;;) {
        skipWhitespace();
        if (atEnd()) {
            return false;
        }
        if (*_pos == '>') {
            ++_pos;
            _handler.attributesFinished();
            // Only the pointer is kept; the NUL behind the name is written by parseClosingTag().
            _open.push_back({name, length});
            return true;
        }
        if (startsWith("/>")) {
            _pos += 2;
            _handler.attributesFinished();
            name[length] = '\0';
            // An element written "<a/>" is never put on _open, so its end is reported here.
            _handler.elementEnd(name);
            return true;
        }
        if (!isNameChar(*_pos) || !parseAttribute()) {
            return false;
        }
    }
}

bool XmlTokenizer::parseAttribute()
{
    char* name = _pos;
    while (!atEnd() && isNameChar(*_pos)) {
        ++_pos;
    }
    char* nameEnd = _pos;
    skipWhitespace();
    if (atEnd() || *_pos != '=') {
        return false;
    }
    ++_pos;
    skipWhitespace();
    if (atEnd() || (*_pos != '"' && *_pos != '\'')) {
        return false;
    }
    // Only the same quote closes the value, so "it's" may stand in double quotes.
    const char quote = *_pos++;
    char* value = _pos;
    while (!atEnd() && *_pos != quote) {
        ++_pos;
    }
    if (atEnd()) {
        return false;
    }
    // Both NULs are written only once the cursor is past them: in a="1" the one for the name
    // replaces the '=', and the one for the value replaces the closing quote.
    char* valueEnd = translateEntities(value, _pos);
    ++_pos;
    *valueEnd = '\0';
    *nameEnd = '\0';
    _handler.attribute(name, value);
    return true;
}

bool XmlTokenizer::parseClosingTag()
{
    // Guards the back() below: a closing tag with nothing open is a syntax error.
    if (_open.empty()) {
        return false;
    }
    ++_pos;
    while (!atEnd() && isNameChar(*_pos)) {
        ++_pos;
    }
    skipWhitespace();
    if (atEnd() || *_pos != '>') {
        return false;
    }
    ++_pos;
    // Copied before the pop removes it. The name reported is the one from the opening tag.
    const OpenElement element = _open.back();
    _open.pop_back();
    element.name[element.length] = '\0';
    _handler.elementEnd(element.name);
    return true;
}

}  // namespace engine
