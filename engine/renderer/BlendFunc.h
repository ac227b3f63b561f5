/*
 * Pairs the factors that scale the source and destination colours in blending, with named
 * constants for the common pairs and a function that picks between the two alpha blends.
 */
#pragma once

#include "engine/renderer/backend/Types.h"

namespace engine {

struct BlendFunc {
    backend::BlendFactor src = backend::BlendFactor::ONE;
    backend::BlendFactor dst = backend::BlendFactor::ZERO;

    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;

    // The alpha blend for colours that are, or are not, already multiplied by their alpha.
    static constexpr BlendFunc alphaBlend(bool premultiplied);
};

// The constants are defined out here because the type is incomplete inside its own braces.
inline constexpr BlendFunc BlendFunc::DISABLE{backend::BlendFactor::ONE,
                                              backend::BlendFactor::ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{
    backend::BlendFactor::ONE, backend::BlendFactor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{
    backend::BlendFactor::SRC_ALPHA, backend::BlendFactor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{backend::BlendFactor::SRC_ALPHA,
                                               backend::BlendFactor::ONE};

// Both choices agree when matched to their input: 0.8 at alpha 0.5 over 0.6 gives 0.4 + 0.3 = 0.7,
// whether the 0.4 was multiplied beforehand or in blending.
constexpr BlendFunc BlendFunc::alphaBlend(bool premultiplied)
{
    return premultiplied ? ALPHA_PREMULTIPLIED : ALPHA_NON_PREMULTIPLIED;
}

}  // namespace engine
