#pragma once

// Easing curves on 32-bit floats. The four-argument form takes (elapsed t, start b, change c,
// duration d > 0) and gives a value from b to b + c; the unit form takes a progress x and gives
// 0 at 0 and 1 at 1. Nothing is clamped: inputs outside the range extrapolate the curve.

float easeInQuad(float t, float b, float c, float d);
float easeInQuadUnit(float x);
float easeOutQuad(float t, float b, float c, float d);
float easeOutQuadUnit(float x);
float easeInOutQuad(float t, float b, float c, float d);
float easeInOutQuadUnit(float x);
float easeInCubic(float t, float b, float c, float d);
float easeOutCubic(float t, float b, float c, float d);
float easeOutCubicUnit(float x);
// Settles towards 1 with a decaying wobble: 1.25 at 0.1, 1 + 1/2048 at 1.
float easeOutElasticUnit(float x);

// The board's elastic pop: 0 at 0, about 1 at 1, overshooting in between.
double elasticOut(double x);
