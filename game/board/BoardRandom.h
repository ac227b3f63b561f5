#pragma once

#include <cstdint>
#include <random>

// The board's draws. Every mode shares one generator per scene, and the sequences must match
// the standard Mersenne Twister exactly (replays and tests depend on them), so the integer
// draw is written here rather than left to a library distribution.

// Seeds from the kernel's random source, or from the seed the command line fixed.
void reseedRandom(std::mt19937& random);
// The next raw 32-bit output.
std::uint32_t randomUInt(std::mt19937& random);
// One draw u placed at min + (max - min) x u / 2^32, in double; never max itself.
float floatInRange(std::uint32_t u, float min, float max);
// Uniform in [min, max); min when the two are equal.
float randomFloat(std::mt19937& random, float min, float max);
// Uniform in [min, max], both ends included; min, with nothing drawn, when min >= max.
int randomInt(std::mt19937& random, int min, int max);
