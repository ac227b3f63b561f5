#include "engine/platform/XmlPropertyListDepth.h"

#include <cstring>
#include <string_view>

namespace engine {

bool XmlPropertyListDepth::exceeds(const char* bytes, std::size_t size, int depth)
{
    if (!bytes)
        return false;
    XmlPropertyListDepth walk(bytes, size);
    // The values open around the next one, which therefore lies at depth `open`. Keys and
    // the texts of single values are counted as values: only what holds nothing deeper is.
    int open = 0;
    // The library takes the values after a top container written empty ("<array/>") into it,
    // and nothing closes it: what follows lies a level deeper for good.
    int lowest = 0;
    while (walk.toNextMarkup()) {
        switch (walk.readMarkup()) {
        case Markup::Opening:
            if (open > depth)
                return true;
            ++open;
            break;
        case Markup::Empty:
            if (open > depth)
                return true;
            if (open == 0)
                open = lowest = 1;
            break;
        case Markup::Closing:
            if (open > lowest)
                --open;
            break;
        case Markup::Passed:
            break;
        case Markup::Broken:
            return false;
        }
    }
    return false;
}

XmlPropertyListDepth::XmlPropertyListDepth(const char* bytes, std::size_t size)
    : at(bytes)
    , end(bytes + size)
{
}

bool XmlPropertyListDepth::toNextMarkup()
{
    const void* next = std::memchr(at, '<', static_cast<std::size_t>(end - at));
    at = next ? static_cast<const char*>(next) : end;
    return at < end;
}

XmlPropertyListDepth::Markup XmlPropertyListDepth::readMarkup()
{
    ++at;
    if (at >= end)
        return Markup::Broken;
    // A processing instruction's end is looked for from its question mark on, so "<?>" ends one.
    if (*at == '?')
        return skipPast("?>", true) ? Markup::Passed : Markup::Broken;
    if (startsWith("!--")) {
        at += 3;
        return skipPast("-->", false) ? Markup::Passed : Markup::Broken;
    }
    if (startsWith("![CDATA[")) {
        at += 8;
        return skipPast("]]>", false) ? Markup::Passed : Markup::Broken;
    }
    if (startsWith("!DOCTYPE")) {
        at += 8;
        return readDocumentType();
    }
    if (*at == '!')
        return Markup::Broken;
    return readTag();
}

// The name ends at white space or a bracket; the rest of the tag may hold quoted text. A tag
// ending in "/>" holds nothing. The plist element wraps the top value without being one.
XmlPropertyListDepth::Markup XmlPropertyListDepth::readTag()
{
    const char* name = at;
    while (at < end && !std::memchr(" \r\n\t<>", *at, 6))
        ++at;
    if (at >= end)
        return Markup::Broken;
    std::string_view tag(name, static_cast<std::size_t>(at - name));
    if (*at != '>' && !skipTo("<>"))
        return Markup::Broken;
    if (*at != '>')
        return Markup::Broken;
    const bool empty = at[-1] == '/';
    ++at;
    if (empty && tag.ends_with('/'))
        tag.remove_suffix(1);
    // The library copies the name as a C string.
    tag = tag.substr(0, tag.find('\0'));
    if (tag == "plist")
        return empty ? Markup::Broken : Markup::Passed;
    if (tag == "/plist")
        return Markup::Passed;
    if (tag.starts_with('/'))
        return Markup::Closing;
    return empty ? Markup::Empty : Markup::Opening;
}

// Up to its first '>', or, when a '[' comes first, up to "]>".
XmlPropertyListDepth::Markup XmlPropertyListDepth::readDocumentType()
{
    if (!skipTo("[>"))
        return Markup::Broken;
    if (*at == '>') {
        ++at;
        return Markup::Passed;
    }
    return skipPast("]>", true) ? Markup::Passed : Markup::Broken;
}

bool XmlPropertyListDepth::skipPast(const char* mark, bool quotes)
{
    const std::size_t length = std::strlen(mark);
    while (at < end) {
        if (startsWith(mark)) {
            at += length;
            return true;
        }
        if (quotes && *at == '"') {
            const void* closing = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
            if (!closing)
                return false;
            at = static_cast<const char*>(closing);
        }
        ++at;
    }
    return false;
}

bool XmlPropertyListDepth::skipTo(const char* stops)
{
    while (at < end) {
        if (*at == '"') {
            const void* closing = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
            if (!closing)
                return false;
            at = static_cast<const char*>(closing) + 1;
            continue;
        }
        if (*at != '\0' && std::strchr(stops, *at))
            return true;
        ++at;
    }
    return false;
}

bool XmlPropertyListDepth::startsWith(const char* mark) const
{
    const std::size_t length = std::strlen(mark);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, mark, length) == 0;
}

} // namespace engine
