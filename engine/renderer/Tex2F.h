/*
 * A pair of floats, zero by default, compared component by component for exact equality.
 */
#pragma once

namespace engine {

// A texture coordinate.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
    constexpr bool operator==(const Tex2F&) const = default;
};

}  // namespace engine
