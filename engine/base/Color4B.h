// A colour with alpha, one byte per channel.
#pragma once

#include <cstdint>

namespace engine {

// Named only by reference below, so this header needs neither definition.
struct Color3B;
struct Color4F;

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // Gives transparent black, which is not equal to BLACK, whose alpha is 255.
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Color3B has no alpha to copy, so the caller must supply one.
    Color4B(const Color3B& c, uint8_t alpha);
    // Not explicit, so a Color4F converts silently wherever a Color4B is expected, losing the
    // fraction of each scaled channel.
    Color4B(const Color4F& c);

    // Alpha counts too: two colours that differ only in alpha are unequal.
    constexpr bool operator==(const Color4B& o) const = default;
    // True when any channel differs from the float colour's channel as a byte.
    bool operator!=(const Color4F& c) const;

    // Defined after the struct, because a constexpr object needs the complete type.
    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

} // namespace engine
