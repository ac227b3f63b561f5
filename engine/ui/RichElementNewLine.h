#pragma once

#include "engine/ui/RichElement.h"

namespace engine::ui {

// Ends the current line of a rich text.
class RichElementNewLine : public RichElement {
public:
    // Autoreleased.
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);

    ~RichElementNewLine() override;

protected:
    RichElementNewLine() : RichElement(Type::NEWLINE) {}
};

} // namespace engine::ui
