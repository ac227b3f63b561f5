#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SAXEventHandler;

// A streaming XML reader working in place: it terminates names, values and texts with NUL
// bytes inside the buffer and reports each construct as soon as it is complete, so a syntax
// error leaves the earlier events delivered. Nesting is tracked on the heap, never on the
// call stack, so hostile depth cannot overflow it.
class XmlTokenizer {
public:
    XmlTokenizer(char* text, std::size_t length, SAXEventHandler& handler);

    // False at the first syntax error or when the text ends inside an element.
    bool parse();

private:
    struct OpenElement {
        char* name;
        std::size_t length;
    };

    bool atEnd() const;
    bool startsWith(const char* literal) const;
    void skipByteOrderMark();
    void skipWhitespace();
    bool skipPast(const char* marker);
    bool skipDocumentType();
    bool parseMarkup();
    bool parseElement();
    bool parseAttribute();
    bool parseClosingTag();
    bool parseText();

    char* _pos;
    char* _end;
    SAXEventHandler& _handler;
    std::vector<OpenElement> _open;
};

}  // namespace engine
