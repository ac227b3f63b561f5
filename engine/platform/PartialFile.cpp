#include "engine/platform/PartialFile.h"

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
    if (!_file) {
        return _error == 0;
    }
    bool flushed = std::fflush(_file) == 0 && ::fsync(::fileno(_file)) == 0;
    if (!flushed) {
        fail();
    }
    bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    return (closed || fail()) && flushed;
}

bool PartialFile::commitTo(const std::string& destination) {
    if (!close()) {
        return false;
    }
    return std::rename(_path.c_str(), destination.c_str()) == 0 || fail();
}

std::string PartialFile::errorMessage() const {
    return _error == 0 ? std::string() : std::generic_category().message(_error);
}

bool PartialFile::fail() {
    _error = errno != 0 ? errno : EIO;
    return false;
}

} // namespace engine::network
