// A colour with alpha, channels from 0.0 to 1.0.
#pragma once

#include <cstdint>

namespace engine {

struct Color3B;
struct Color4B;

struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    Color4F(const Color3B& c, float alpha);
    Color4F(const Color4B& c);

    // Exact comparison: colours are data handed to the GPU, not measured quantities.
    constexpr bool operator==(const Color4F& o) const = default;
    // True when any channel is not exactly the byte divided by 255.
    bool operator!=(const Color4B& c) const;

    // channel x 255 truncated toward zero, keeping the low 8 bits, so values outside 0..1
    // wrap; values beyond the 32-bit range saturate first and NaN gives 0.
    static uint8_t channelToByte(float channel);
    static float byteToChannel(uint8_t byte) { return byte / 255.0f; }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

} // namespace engine
