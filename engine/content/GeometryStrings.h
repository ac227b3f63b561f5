// Points, sizes and rectangles written as text, as sprite sheets store them: "{x,y}",
// "{w,h}" and "{{x,y},{w,h}}". Malformed text gives zero.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

Rect rectFromText(const std::string& text);
Vec2 pointFromText(const std::string& text);
Size sizeFromText(const std::string& text);

// The two comma-separated pieces inside the first pair of braces; false (and `pieces`
// left empty) unless there are exactly two non-empty ones.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);

}  // namespace engine
