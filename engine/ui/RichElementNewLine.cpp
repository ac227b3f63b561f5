/*
 * Creates the element that ends a line; it shows nothing itself but takes a tag, colour and
 * opacity like the others.
 */
#include "engine/ui/RichElementNewLine.h"

#include <new>

namespace engine::ui {

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity)
{
    auto* element = new (std::nothrow) RichElementNewLine();
    if (element == nullptr) {
        return nullptr;
    }
    element->init(tag, color, opacity);
    element->autorelease();
    return element;
}

RichElementNewLine::~RichElementNewLine() = default;

} // namespace engine::ui
