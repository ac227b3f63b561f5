#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <string>
#include <vector>

struct XML_ParserStruct;

namespace engine {

class SAXDelegator;
class SAXParser;

// Runs expat over a caller's buffer and turns its callbacks into delegator events. Every
// name, value and text expat hands over is written back into the buffer over the raw bytes it
// came from (decoding never makes a text longer than its markup), so the delegator sees
// NUL-terminated texts inside the caller's buffer, as an in-place parse would give them.
class SAXEventHandler {
public:
    SAXEventHandler(SAXParser* parser, SAXDelegator* delegator, char* buffer, std::size_t size);

    // False at the first syntax error; events before it have been delivered. An exception
    // thrown by the delegator passes on to the caller.
    bool parse();

    // Entry points for expat's callbacks.
    void elementStart(const char* name, const char** attributes);
    void elementEnd(const char* name);
    void characterData(const char* data, int length);
    void otherMarkup();
    void rawReference(const char* data, int length);
    void cdataSection(bool inside);

private:
    enum class SegmentResult { Finished, Malformed, NextRoot };

    SegmentResult parseSegment(std::size_t offset, std::size_t& nextRoot);
    bool feed(XML_ParserStruct* xml, std::size_t offset);
    std::size_t eventOffset() const;
    std::size_t eventLength() const;
    void flushText();
    const char* place(const char* text, std::size_t length, std::size_t& cursor, std::size_t limit);
    template <typename Body>
    void guarded(Body&& body);

    SAXParser* _parser;
    SAXDelegator* _delegator;
    char* _buffer;
    std::size_t _size;
    XML_ParserStruct* _xml = nullptr;
    std::size_t _segmentStart = 0;
    int _depth = 0;
    bool _elementSeen = false;
    bool _inCdata = false;
    bool _textOpen = false;
    std::size_t _textStart = 0;
    // Expat gives a self-closing element's end no length of its own.
    std::size_t _startTagEnd = 0;
    std::string _text;
    std::vector<const char*> _attributes;
    // Texts that do not fit where they came from (values grown by declared entities).
    std::deque<std::string> _spilled;
    std::exception_ptr _failure;
};

}  // namespace engine
