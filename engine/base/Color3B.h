// An opaque colour of three bytes.
#pragma once

#include <cstdint>

namespace engine {

// Only references to these types appear below, so declarations are enough and the colour headers
// need not include one another.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Drops alpha.
    Color3B(const Color4B& c);
    // Drops alpha too, and truncates each channel: 0.5 becomes 127.
    Color3B(const Color4F& c);

    constexpr bool operator==(const Color3B& o) const = default;

    // The type is incomplete inside its own body, so the constants are only declared here and get
    // their constexpr definitions after it.
    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
// 127 is what channelToByte makes of 0.5 (127.5 truncated), so this equals Color4F::ORANGE after
// conversion.
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

} // namespace engine
