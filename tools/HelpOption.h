#pragma once

#include <cstdio>
#include <cstring>

namespace tools {

// `PROGRAM --help` (or -h) alone prints the usage on standard output, to be answered with
// status 0, before anything takes the argument for a file or folder to work on.
inline bool printedHelp(int argc, char** argv, const char* usage)
{
    if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0))
        return false;
    std::fputs(usage, stdout);
    return true;
}

} // namespace tools
