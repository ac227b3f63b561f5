#pragma once

#include <string>

namespace datacheck {

// Checks one text resource (board, tempo, localisation or other JSON file) with the parser
// the game reads it with. True when it is good; otherwise *problem says what is wrong and
// *line where (1-based; 0 when the whole file is at fault).
bool checkTextData(const std::string& name, const std::string& text, int* line, std::string* problem);

// True when the file is a kind the check knows; anything else is copied unchecked.
bool isCheckedKind(const std::string& name);

} // namespace datacheck
