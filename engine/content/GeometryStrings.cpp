/*
 * Cuts braced text into numbers with plain string searches. splitBracedPair checks the shape and
 * yields two pieces, and readPair turns them into floats for points and sizes. The rectangle
 * reader strips its outer braces and sends each half through the same readPair. A failed check
 * ends in zeros, so callers cannot tell malformed text from real zeros.
 */
#include "engine/content/GeometryStrings.h"

#include "engine/base/Utils.h"

namespace engine {

namespace {

float numberOf(const std::string& piece) { return static_cast<float>(utils::parseDouble(piece.c_str())); }

// The pieces when splitBracedPair succeeds, else nothing.
bool readPair(const std::string& text, float& first, float& second)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return false;
    }
    first = numberOf(pieces[0]);
    second = numberOf(pieces[1]);
    return true;
}

}  // namespace

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
    if (text.empty()) {
        return false;
    }
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    const std::string inner = text.substr(open + 1, close - open - 1);
    // A second opening brace means nested text: "{{1,2}" would leave "{1,2" here, which is not a
    // plain pair.
    if (inner.empty() || inner.find('{') != std::string::npos) {
        return false;
    }
    const std::size_t comma = inner.find(',');
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) {
        return false;
    }
    std::string first = inner.substr(0, comma);
    std::string second = inner.substr(comma + 1);
    if (first.empty() || second.empty()) {
        return false;
    }
    // Appended only after every check has passed, so a failure adds nothing. readPair indexes from
    // 0 and so needs the vector to start empty.
    pieces.push_back(std::move(first));
    pieces.push_back(std::move(second));
    return true;
}

Vec2 pointFromText(const std::string& text)
{
    float x = 0.0f;
    float y = 0.0f;
    return readPair(text, x, y) ? Vec2(x, y) : Vec2(0.0f, 0.0f);
}

Size sizeFromText(const std::string& text)
{
    float width = 0.0f;
    float height = 0.0f;
    return readPair(text, width, height) ? Size(width, height) : Size(0.0f, 0.0f);
}

Rect rectFromText(const std::string& text)
{
    if (text.empty()) {
        return Rect::ZERO;
    }
    const std::size_t open = text.find('{');
    std::size_t close = text.find('}');
    // Steps from the first closing brace to the third, the outer one. "{{1,2},{3,4}}" has them at
    // 5, 11 and 12, leaving "{1,2},{3,4}" as content, which is split at the comma after its first
    // closing brace.
    for (int i = 0; i < 2 && close != std::string::npos; ++i) {
        close = text.find('}', close + 1);
    }
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return Rect::ZERO;
    }
    const std::string content = text.substr(open + 1, close - open - 1);
    const std::size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) {
        return Rect::ZERO;
    }
    const std::size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) {
        return Rect::ZERO;
    }
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (!readPair(content.substr(0, comma), x, y) ||
        !readPair(content.substr(comma + 1), width, height)) {
        return Rect::ZERO;
    }
    return Rect(x, y, width, height);
}

}  // namespace engine
