#pragma once

#include <cstddef>

namespace engine {

class SAXDelegator;

// Streams the elements, attributes and texts of an XML text to a delegator.
class SAXParser {
public:
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }
    SAXDelegator* getDelegator() const { return _delegator; }

    // Parses the buffer in place (NUL bytes are written into it). A length of 0 or less means
    // "up to the first NUL". False when the text is malformed; events before the fault have
    // been delivered.
    bool parseIntrusive(char* xmlData, std::ptrdiff_t length);

private:
    SAXDelegator* _delegator = nullptr;
};

}  // namespace engine
