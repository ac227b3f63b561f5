// Finds the resources a C++ source names, so a test can hold the game's code to what the
// build puts in the resources folder.
#pragma once

#include <string>
#include <vector>

namespace tilvan::test {

struct ResourceReference {
    enum class Kind {
        FileOrFrame,  // a literal path: a file of the resources folder or a sprite-sheet frame
        Frame,        // a name asked of the sprite-frame cache
    };
    std::string name;
    Kind kind = Kind::FileOrFrame;
    int line = 0;
    // A name with a printf number field ("tile-break-%03d.png"): every number from `first`
    // to `last` must exist. Literals give 0..0 unless an annotation says more.
    int first = 0;
    int last = 0;
};

// What counts as a reference:
// - a string literal that is a path ending in .png .plist .ttf .fsh .tilvan .tempo .mp4 or
//   .bank (no spaces; a bare suffix such as ".9.png" is not a name);
// - a literal passed straight to a sprite-frame call (createWithSpriteFrameName,
//   initWithSpriteFrameName, getSpriteFrameByName, setSpriteFrame), with or without extension;
// - a literal "ui_icon_<name>", an icon whose frame is that name with ".png";
// - a comment "resource: <name> [<first>-<last>]" for a name the code builds at run time,
//   e.g. "// resource: snake/snake-head-%d.plist 0-1" or "// resource-frame: logo-%03d.png 0-29".
class ResourceReferenceScanner {
public:
    static std::vector<ResourceReference> scan(const std::string& source);
};

} // namespace tilvan::test
