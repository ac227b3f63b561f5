#pragma once

#include <cstddef>

namespace engine {

// Receives the events of an XML parse in document order. Every text points into the
// parsed buffer; a delegator that keeps one copies it.
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;

    // attributes: name, value, name, value, ..., nullptr.
    virtual void startElement(void* context, const char* name, const char** attributes) = 0;
    virtual void endElement(void* context, const char* name) = 0;
    // The byte behind the text is a NUL.
    virtual void textHandler(void* context, const char* text, std::size_t length) = 0;
};

}  // namespace engine
