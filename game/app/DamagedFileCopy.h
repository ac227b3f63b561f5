// A file the game cannot read is about to give way to defaults or to whatever the game writes
// next; its bytes go beside it first, once, so whatever the player had can still be recovered
// by hand.
#pragma once

#include <string>

class DamagedFileCopy {
public:
    // The path holding the bytes: an earlier copy of exactly these bytes, else a new file named
    // path + ".unreadable-" + the UTC time (a "-2", "-3", ... appended while the name is taken).
    // Empty when the copy could not be written.
    static std::string keep(const std::string& path, const std::string& bytes);

private:
    static std::string findEarlierCopy(const std::string& path, const std::string& bytes);
};
