#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Replaces a file in one step: the new contents go to a temporary file beside it, reach the
// disk, and only then take its name, so a crash or a full disk leaves the old file or the whole
// new one and never a torn one.
class AtomicFileWriter {
public:
    enum class OnFailure { Discard, Keep };

    // On failure the old file is untouched and no temporary file is left.
    static bool write(const std::string& path, const void* bytes, size_t size);

    // A name beside `path` for a temporary file that another writer (an encoder, an archiver)
    // fills before `commit`.
    static std::string temporaryPathFor(const std::string& path);

    // Deletes the temporary files of `path` that writers which no longer run left behind (a
    // crash or a kill between creating and renaming). Returns how many were deleted.
    static int removeAbandonedTemporaries(const std::string& path);

    // Syncs the finished file at `temporaryPath` and renames it onto `path`. On failure errno
    // says why, and the temporary file goes or stays as `onFailure` asks.
    static bool commit(const std::string& temporaryPath, const std::string& path,
                       OnFailure onFailure = OnFailure::Discard);
};

} // namespace engine
