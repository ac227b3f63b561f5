#pragma once

#include <string>
#include <vector>

namespace art {

class GlyphOutlines;
class Picture;

struct ContactEntry {
    std::string name;
    const Picture* picture = nullptr;
};

// One picture showing every entry on a dark checkerboard (the art is mostly white masks)
// with its name and canvas size beneath it, so the whole of a sheet can be judged at a glance.
bool writeContactSheet(const std::string& path, const std::string& title,
                       const std::vector<ContactEntry>& entries, const GlyphOutlines& lettering,
                       std::string* error);

} // namespace art
