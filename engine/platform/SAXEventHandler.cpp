#include "engine/platform/SAXEventHandler.h"

#include "engine/platform/SAXDelegator.h"

// Debian's expat is built with DTD support; the header declares its entity limits only then.
#define XML_DTD 1
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

namespace {

constexpr std::size_t kReservedAttributeEntries = 64;
// Fed in pieces so that starting again at a further root element copies little.
constexpr std::size_t kChunkBytes = 4096;
// Declared entities can still grow attribute values; a markup string never needs much of it.
constexpr unsigned long long kEntityGrowthThreshold = 64 * 1024;

SAXEventHandler& handlerOf(void* userData)
{
    return *static_cast<SAXEventHandler*>(userData);
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    handlerOf(userData).elementStart(name, attributes);
}

void XMLCALL onEnd(void* userData, const XML_Char* name)
{
    handlerOf(userData).elementEnd(name);
}

void XMLCALL onCharacters(void* userData, const XML_Char* data, int length)
{
    handlerOf(userData).characterData(data, length);
}

void XMLCALL onComment(void* userData, const XML_Char*)
{
    handlerOf(userData).otherMarkup();
}

void XMLCALL onInstruction(void* userData, const XML_Char*, const XML_Char*)
{
    handlerOf(userData).otherMarkup();
}

void XMLCALL onCdataStart(void* userData)
{
    handlerOf(userData).cdataSection(true);
}

void XMLCALL onCdataEnd(void* userData)
{
    handlerOf(userData).cdataSection(false);
}

void XMLCALL onDefault(void* userData, const XML_Char* data, int length)
{
    handlerOf(userData).rawReference(data, length);
}

bool isXmlWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct ParserFree {
    void operator()(XML_ParserStruct* xml) const { XML_ParserFree(xml); }
};

std::unique_ptr<XML_ParserStruct, ParserFree> makeParser(SAXEventHandler* handler)
{
    // The text is always UTF-8, whatever its declaration says.
    std::unique_ptr<XML_ParserStruct, ParserFree> xml(XML_ParserCreate("UTF-8"));
    if (!xml) {
        return xml;
    }
    XML_SetUserData(xml.get(), handler);
    XML_SetElementHandler(xml.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(xml.get(), onCharacters);
    XML_SetCommentHandler(xml.get(), onComment);
    XML_SetProcessingInstructionHandler(xml.get(), onInstruction);
    XML_SetCdataSectionHandler(xml.get(), onCdataStart, onCdataEnd);
    // A default handler keeps references to entities the text never declared as written,
    // instead of failing on them; with a foreign DTD assumed, undeclared ones are no error.
    XML_SetDefaultHandler(xml.get(), onDefault);
    XML_UseForeignDTD(xml.get(), XML_TRUE);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(xml.get(), kEntityGrowthThreshold);
    return xml;
}

}  // namespace

SAXEventHandler::SAXEventHandler(SAXParser* parser, SAXDelegator* delegator, char* buffer,
                                 std::size_t size)
    : _parser(parser), _delegator(delegator), _buffer(buffer), _size(size)
{
    _attributes.reserve(kReservedAttributeEntries);
}

bool SAXEventHandler::parse()
{
    // Several root elements follow one another as the markup allows: each further one is
    // parsed as a document of its own.
    std::size_t offset = 0;
    for (;;) {
        std::size_t nextRoot = 0;
        const SegmentResult result = parseSegment(offset, nextRoot);
        if (_failure) {
            std::rethrow_exception(_failure);
        }
        if (result != SegmentResult::NextRoot) {
            return result == SegmentResult::Finished;
        }
        offset = nextRoot;
    }
}

SAXEventHandler::SegmentResult SAXEventHandler::parseSegment(std::size_t offset, std::size_t& nextRoot)
{
    auto xml = makeParser(this);
    if (!xml) {
        return SegmentResult::Malformed;
    }
    _xml = xml.get();
    _segmentStart = offset;
    _depth = 0;
    _elementSeen = false;
    _inCdata = false;
    _textOpen = false;
    _text.clear();
    const bool ok = feed(xml.get(), offset);
    if (ok) {
        _xml = nullptr;
        return SegmentResult::Finished;
    }
    SegmentResult result = SegmentResult::Malformed;
    const XML_Error error = XML_GetErrorCode(xml.get());
    if (!_failure && error == XML_ERROR_NO_ELEMENTS && !_elementSeen) {
        // A text of nothing but white space, declarations and comments holds no event and
        // no fault.
        result = SegmentResult::Finished;
    } else if (!_failure && error == XML_ERROR_JUNK_AFTER_DOC_ELEMENT) {
        const std::size_t junk = _segmentStart + static_cast<std::size_t>(XML_GetCurrentByteIndex(xml.get()));
        if (junk < _size && _buffer[junk] == '<') {
            nextRoot = junk;
            result = SegmentResult::NextRoot;
        }
    }
    _xml = nullptr;
    return result;
}

bool SAXEventHandler::feed(XML_ParserStruct* xml, std::size_t offset)
{
    // Expat reads its own copy of each piece, so writing decoded texts back into the
    // caller's buffer never changes what is still to be read.
    std::size_t position = offset;
    for (;;) {
        const std::size_t length = std::min(kChunkBytes, _size - position);
        const bool last = position + length == _size;
        void* piece = XML_GetBuffer(xml, static_cast<int>(length));
        if (piece == nullptr) {
            return false;
        }
        std::memcpy(piece, _buffer + position, length);
        if (XML_ParseBuffer(xml, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            return false;
        }
        if (last) {
            return true;
        }
        position += length;
    }
}

std::size_t SAXEventHandler::eventOffset() const
{
    return _segmentStart + static_cast<std::size_t>(XML_GetCurrentByteIndex(_xml));
}

std::size_t SAXEventHandler::eventLength() const
{
    return static_cast<std::size_t>(XML_GetCurrentByteCount(_xml));
}

template <typename Body>
void SAXEventHandler::guarded(Body&& body)
{
    // Exceptions must not cross expat's C frames: the parse is stopped and the exception
    // thrown again once expat has returned.
    if (_failure) {
        return;
    }
    try {
        body();
    } catch (...) {
        _failure = std::current_exception();
        XML_StopParser(_xml, XML_FALSE);
    }
}

const char* SAXEventHandler::place(const char* text, std::size_t length, std::size_t& cursor,
                                   std::size_t limit)
{
    if (cursor + length < limit) {
        char* target = _buffer + cursor;
        std::memcpy(target, text, length);
        target[length] = '\0';
        cursor += length + 1;
        return target;
    }
    _spilled.emplace_back(text, length);
    return _spilled.back().c_str();
}

void SAXEventHandler::flushText()
{
    if (!_textOpen) {
        return;
    }
    _textOpen = false;
    const bool blank = std::all_of(_text.begin(), _text.end(), isXmlWhitespace);
    if (!blank) {
        std::size_t cursor = _textStart;
        const char* text = place(_text.data(), _text.size(), cursor, eventOffset() + 1);
        _delegator->textHandler(_parser, text, _text.size());
        _spilled.clear();
    }
    _text.clear();
}

void SAXEventHandler::elementStart(const char* name, const char** attributes)
{
    guarded([&] {
        flushText();
        ++_depth;
        _elementSeen = true;
        const std::size_t tag = eventOffset();
        const std::size_t tagEnd = tag + eventLength();
        _startTagEnd = tagEnd;
        const std::size_t nameLength = std::strlen(name);
        char* inBuffer = _buffer + tag + 1;
        const bool nameInPlace = tag + 1 + nameLength < tagEnd && std::memcmp(inBuffer, name, nameLength) == 0;
        // Attribute texts are laid out one after another behind the byte that ends the name.
        std::size_t cursor = nameInPlace ? tag + nameLength + 2 : tagEnd;
        const int specified = XML_GetSpecifiedAttributeCount(_xml);
        _attributes.clear();
        for (int i = 0; i < specified; ++i) {
            _attributes.push_back(place(attributes[i], std::strlen(attributes[i]), cursor, tagEnd));
        }
        _attributes.push_back(nullptr);
        if (nameInPlace) {
            // The name is terminated only while the delegator sees it.
            char* terminator = inBuffer + nameLength;
            const char saved = *terminator;
            *terminator = '\0';
            _delegator->startElement(_parser, inBuffer, _attributes.data());
            *terminator = saved;
        } else {
            _spilled.emplace_back(name);
            _delegator->startElement(_parser, _spilled.back().c_str(), _attributes.data());
        }
        _attributes.clear();
        _spilled.clear();
    });
}

void SAXEventHandler::elementEnd(const char* name)
{
    guarded([&] {
        flushText();
        --_depth;
        // A closing tag starts "</"; a self-closing element ends at its own start tag.
        const std::size_t tag = eventOffset();
        const std::size_t length = eventLength();
        const std::size_t tagEnd = length > 0 ? tag + length : _startTagEnd;
        const std::size_t nameStart = tag + (tag + 1 < _size && _buffer[tag + 1] == '/' ? 2 : 1);
        const std::size_t nameLength = std::strlen(name);
        std::size_t cursor = nameStart;
        const bool inPlace = nameStart + nameLength < tagEnd && std::memcmp(_buffer + nameStart, name, nameLength) == 0;
        if (!inPlace) {
            cursor = tagEnd;
        }
        _delegator->endElement(_parser, place(name, nameLength, cursor, inPlace ? tagEnd : 0));
        _spilled.clear();
    });
}

void SAXEventHandler::characterData(const char* data, int length)
{
    guarded([&] {
        if (_inCdata || _depth == 0) {
            return;
        }
        if (!_textOpen) {
            _textOpen = true;
            _textStart = eventOffset();
        }
        _text.append(data, static_cast<std::size_t>(length));
    });
}

void SAXEventHandler::rawReference(const char* data, int length)
{
    // Inside elements only references reach the default handler; elsewhere it sees the
    // declaration, the document type and white space, which give no event.
    if (_depth > 0 && !_inCdata && length > 0 && data[0] == '&') {
        characterData(data, length);
    }
}

void SAXEventHandler::otherMarkup()
{
    guarded([&] { flushText(); });
}

void SAXEventHandler::cdataSection(bool inside)
{
    guarded([&] {
        flushText();
        _inCdata = inside;
    });
}

}  // namespace engine
