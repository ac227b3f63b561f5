// Whether a shared library is in the test process now, for code that opens one only while it
// needs it.
#pragma once

#include <fstream>
#include <string>

namespace engine::test {

// True when a file whose name starts `name` (as "libcurl.so") is mapped into this process.
inline bool libraryLoaded(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + name) != std::string::npos)
            return true;
    return false;
}

}  // namespace engine::test
