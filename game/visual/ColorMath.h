#pragma once

#include "engine/base/Color3B.h"

// Comparing, mixing and shading colours for the palettes and the boards.

// The squared CIE 1976 difference (no square root) of the two colours in L*a*b* (D65).
float colorDistanceLab(const engine::Color3B& a, const engine::Color3B& b);
// |Y1 - Y2| of the Rec. 709 weighted channel sums, on the 0..255 scale.
double luminanceDifference(const engine::Color3B& a, const engine::Color3B& b);
// a at t = 0, b at t = 1; t is not clamped.
engine::Color3B lerpColor(const engine::Color3B& a, const engine::Color3B& b, float t);
// From 1 (equal luminance) to 21 (black on white), whatever the order.
float contrastRatio(const engine::Color3B& a, const engine::Color3B& b);
// The shade laid behind the background light matrix.
engine::Color3B darkenColor(const engine::Color3B& color);
