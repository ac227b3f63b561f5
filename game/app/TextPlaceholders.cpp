#include "game/app/TextPlaceholders.h"

std::string replacePlaceholder(const std::string& text, const std::string& marker, const std::string& value)
{
    if (marker.empty())
        return text;
    std::string result = text;
    std::size_t at = result.find(marker);
    while (at != std::string::npos) {
        result.replace(at, marker.size(), value);
        at = result.find(marker, at + value.size());
    }
    return result;
}

std::string replacePlaceholderHighlighted(const std::string& text, const std::string& marker,
                                          const std::string& value)
{
    return replacePlaceholder(text, marker, "<b><c>" + value + "</c></b>");
}
