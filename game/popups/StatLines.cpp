/*
 * Formats statistics as rich text and collects them in call order; "Best: [x]" with 12 becomes
 * "Best: <b>12</b>".
 */
#include "game/popups/StatLines.h"

#include "game/app/TextPlaceholders.h"

std::string StatLines::line(const std::string& text, const std::string& value)
{
    return replacePlaceholder(text, "[x]", "<b>" + value + "</b>");
}

void StatLines::add(const std::string& text, const std::string& value)
{
    _lines.push_back(line(text, value));
}

void StatLines::add(const std::string& text, std::int64_t value)
{
    // The string argument selects the other overload, which does the storing.
    add(text, std::to_string(value));
}
