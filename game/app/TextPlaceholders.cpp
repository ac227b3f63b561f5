/*
 * Fills markers in a text by working on a copy, so the caller's string stays as it was; the
 * highlighted form only wraps the value first.
 */
#include "game/app/TextPlaceholders.h"

#include "game/app/LocManager.h"

std::string replacePlaceholder(const std::string& text, const std::string& marker, const std::string& value)
{
    std::string result = text;
    replaceAll(result, marker, value);
    return result;
}

std::string replacePlaceholderHighlighted(const std::string& text, const std::string& marker,
                                          const std::string& value)
{
    return replacePlaceholder(text, marker, "<b><c>" + value + "</c></b>");
}
