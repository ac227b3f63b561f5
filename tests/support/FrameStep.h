#pragma once

namespace tilvan::test {

// The step the scene and effect tests advance time by: a power of two, so that sums of steps
// are exact in float and a stage lasting whole sixty-fourths of a second ends on a frame.
inline constexpr float kFrameStep = 1.0f / 64;

} // namespace tilvan::test
