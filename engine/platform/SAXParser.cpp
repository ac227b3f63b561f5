/*
 * Settles the buffer's size and hands the parse to a SAXEventHandler built for that one call; a
 * missing delegator or buffer gives false.
 */
#include "engine/platform/SAXParser.h"

#include "engine/platform/SAXEventHandler.h"

#include <cstring>

namespace engine {

bool SAXParser::parseIntrusive(char* xmlData, std::ptrdiff_t length)
{
    if (_delegator == nullptr || xmlData == nullptr) {
        return false;
    }
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : std::strlen(xmlData);
    SAXEventHandler handler(this, _delegator, xmlData, size);
    return handler.parse();
}

}  // namespace engine
