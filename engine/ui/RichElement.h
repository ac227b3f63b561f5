#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"
#include "engine/base/Ref.h"

namespace engine::ui {

// One piece of a rich text's content: a run of text, an image or a line break.
class RichElement : public Ref {
public:
    enum class Type { TEXT = 0, IMAGE = 1, CUSTOM = 2, NEWLINE = 3 };

    ~RichElement() override;

    bool init(int tag, const Color3B& color, uint8_t opacity);

    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    const Color3B& getColor() const { return _color; }
    void setColor(const Color3B& color) { _color = color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    explicit RichElement(Type type) : _type(type) {}

    Type _type;
    int _tag = 0;
    Color3B _color = Color3B::WHITE;
    uint8_t _opacity = 255;
};

} // namespace engine::ui
