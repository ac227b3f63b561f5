#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SAXDelegator;
class SAXParser;

// Turns the tokenizer's callbacks into delegator events: gathers an element's attributes
// into the null-terminated array the delegator expects.
class SAXEventHandler {
public:
    SAXEventHandler(SAXParser* parser, SAXDelegator* delegator);

    void elementName(char* name, std::size_t length);
    // Both texts are already NUL-terminated in the buffer.
    void attribute(const char* name, const char* value);
    void attributesFinished();
    void elementEnd(const char* name);
    void text(const char* text, std::size_t length);

private:
    SAXParser* _parser;
    SAXDelegator* _delegator;
    char* _elementName = nullptr;
    std::size_t _elementNameLength = 0;
    std::vector<const char*> _attributes;
};

}  // namespace engine
