// Values put into localised texts at their markers ("[x]", "[y]").
#pragma once

#include <string>

// Every occurrence of marker, left to right, becomes value; the search goes on after each
// inserted value, so a value holding the marker is not replaced again.
std::string replacePlaceholder(const std::string& text, const std::string& marker, const std::string& value);
// The same with the value shown bold in the highlight colour of rich text: "<b><c>" value "</c></b>".
std::string replacePlaceholderHighlighted(const std::string& text, const std::string& marker,
                                          const std::string& value);
