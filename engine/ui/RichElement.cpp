/*
 * Stores the tag, colour and opacity that rich text elements have in common.
 */
#include "engine/ui/RichElement.h"

namespace engine::ui {

RichElement::~RichElement() = default;

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity)
{
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

} // namespace engine::ui
