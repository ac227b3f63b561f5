#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace tilvan::test {

// A file's bytes as they are on disk; empty when it cannot be read.
inline std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tilvan::test
