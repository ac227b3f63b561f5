/*
 * Writes a file through one stdio stream and can then move it to its destination. A failed call on
 * the stream goes through fail(), which keeps errno and returns false for the caller to pass on.
 * That error outlasts the stream until the next open clears it.
 */
#include "engine/platform/PartialFile.h"

#include "engine/platform/AtomicFileWriter.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace engine::network {

PartialFile::~PartialFile() {
    close();
}

int64_t PartialFile::sizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool PartialFile::remove(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

bool PartialFile::open(const std::string& path, bool append) {
    close();
    _path = path;
    _error = 0;
    _file = std::fopen(path.c_str(), append ? "ab" : "wb");
    return _file != nullptr || fail();
}

bool PartialFile::write(const void* bytes, size_t length) {
    if (!_file) {
        return false;
    }
    return std::fwrite(bytes, 1, length, _file) == length || fail();
}

bool PartialFile::close() {
    return closeFile(true);
}

bool PartialFile::commitTo(const std::string& destination) {
    // The commit syncs the file itself, so closing need not.
    if (!closeFile(false)) {
        return false;
    }
    // A body that could not take the destination's place stays for the next attempt to resume.
    return AtomicFileWriter::commit(_path, destination, AtomicFileWriter::OnFailure::Keep) || fail();
}

bool PartialFile::closeFile(bool durable) {
    if (!_file) {
        // With no stream open the stored error decides: a commit after a successful close goes
        // ahead, one after a failed open stops here.
        return _error == 0;
    }
    // fsync sees only what the kernel holds, so stdio's buffer has to be flushed first.
    bool flushed = std::fflush(_file) == 0 && (!durable || ::fsync(::fileno(_file)) == 0);
    if (!flushed) {
        // Recorded before fclose, which may overwrite errno.
        fail();
    }
    bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    return (closed || fail()) && flushed;
}

std::string PartialFile::errorMessage() const {
    return _error == 0 ? std::string() : std::generic_category().message(_error);
}

bool PartialFile::fail() {
    // EIO stands in for a zero errno, because zero in _error means no failure.
    _error = errno != 0 ? errno : EIO;
    return false;
}

} // namespace engine::network
