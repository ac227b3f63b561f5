#include "engine/platform/SAXEventHandler.h"

#include "engine/platform/SAXDelegator.h"

namespace engine {

namespace {
constexpr std::size_t kReservedAttributeEntries = 64;
}

SAXEventHandler::SAXEventHandler(SAXParser* parser, SAXDelegator* delegator)
    : _parser(parser), _delegator(delegator)
{
    _attributes.reserve(kReservedAttributeEntries);
}

void SAXEventHandler::elementName(char* name, std::size_t length)
{
    _elementName = name;
    _elementNameLength = length;
}

void SAXEventHandler::attribute(const char* name, const char* value)
{
    _attributes.push_back(name);
    _attributes.push_back(value);
}

void SAXEventHandler::attributesFinished()
{
    // The name is terminated only while the delegator sees it: the byte behind it may still
    // be read by the tokenizer afterwards.
    char* terminator = _elementName + _elementNameLength;
    const char saved = *terminator;
    *terminator = '\0';
    _attributes.push_back(nullptr);
    _delegator->startElement(_parser, _elementName, _attributes.data());
    _attributes.clear();
    *terminator = saved;
}

void SAXEventHandler::elementEnd(const char* name)
{
    _delegator->endElement(_parser, name);
}

void SAXEventHandler::text(const char* text, std::size_t length)
{
    _delegator->textHandler(_parser, text, length);
}

}  // namespace engine
