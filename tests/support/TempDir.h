#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ScratchRoot.h"

namespace tilvan::test {

// A fresh directory in the process's scratch folder (see ScratchRoot.h), removed with
// everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = scratchRoot() + "/tmp-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data()))
            path = made;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing '/'.
    const std::string& str() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

} // namespace tilvan::test
