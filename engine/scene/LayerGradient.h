#pragma once

#include <string>

#include "engine/scene/LayerColor.h"

namespace engine {

// A colour layer shaded from its own colour (the start) to an end colour along a direction.
// Compressed, the gradient is stretched so that the full start and end colours reach the
// rectangle's corners whatever the direction.
class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black, top to bottom.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);

    ~LayerGradient() override;

    bool init() override;
    virtual bool initWithColors(const Color4B& start, const Color4B& end, const Vec2& direction);
    std::string getDescription() const override;
    void onColorChanged() override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _color; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& direction);
    const Vec2& getVector() const { return _direction; }
    bool isCompressedInterpolation() const { return _compressed; }

protected:
    LayerGradient() = default;

private:
    Color3B _endColor = Color3B::WHITE;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _direction = Vec2(0.0f, -1.0f);
    bool _compressed = true;
};

} // namespace engine
