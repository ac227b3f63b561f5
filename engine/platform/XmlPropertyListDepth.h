#pragma once

#include <cstddef>

namespace engine {

// How deep the XML form of a property list nests, found before the property-list library builds
// it: the library frees its trees recursively, so a list nested some hundred thousand deep ends
// the process. The markup is walked as that library's reader walks it (comments, CDATA sections,
// processing instructions and a document type with its internal subset are passed over, and so
// is double-quoted text inside them and inside tags), so that nothing it would build is missed.
class XmlPropertyListDepth {
public:
    // Whether any value lies deeper than `depth`, the top value lying at depth 0. A list the
    // library would refuse as damaged counts only as far as the damage.
    static bool exceeds(const char* bytes, std::size_t size, int depth);

private:
    enum class Markup { Passed, Opening, Empty, Closing, Broken };

    XmlPropertyListDepth(const char* bytes, std::size_t size);

    // Moves to the next '<'; false at the end.
    bool toNextMarkup();
    // Reads the markup at '<' and moves past it.
    Markup readMarkup();
    Markup readTag();
    Markup readDocumentType();
    // Moves past the next `mark`, stepping over double-quoted text when `quotes` is set; false
    // when there is none.
    bool skipPast(const char* mark, bool quotes);
    // Moves to the next of `stops` outside double-quoted text; false when there is none.
    bool skipTo(const char* stops);
    bool startsWith(const char* mark) const;

    const char* at;
    const char* end;
};

} // namespace engine
