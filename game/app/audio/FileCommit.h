// Finishing an atomic write: the data goes to a temporary file first, then this flushes it to disk
// and renames it over the destination, so a crash never leaves half a file behind.
#pragma once

#include <string>

namespace audio {

class FileCommit {
public:
    static std::string temporaryPathFor(const std::string& path);
    // fsyncs `temporaryPath` and renames it to `path`; removes it on failure.
    static bool commit(const std::string& temporaryPath, const std::string& path, std::string& error);
};

}  // namespace audio
