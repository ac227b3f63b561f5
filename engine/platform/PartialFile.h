#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace engine::network {

// The file a download writes its body into before it takes the destination's place.
// Failures keep the system error number for the report.
class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile();

    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Size in bytes, or -1 when there is no such file.
    static int64_t sizeOf(const std::string& path);
    static bool remove(const std::string& path);

    // Opens `path` for writing, after what it holds when `append`, from empty otherwise.
    bool open(const std::string& path, bool append);
    bool isOpen() const { return _file != nullptr; }
    bool write(const void* bytes, size_t length);
    // Makes what was written durable and closes the file; it stays where it is.
    bool close();
    // Closes durably and renames the file onto `destination` in one step, so a reader sees the
    // old file or the whole new one and never neither. On failure the file stays where it is.
    bool commitTo(const std::string& destination);

    int errorCode() const { return _error; }
    std::string errorMessage() const;

private:
    bool closeFile(bool durable);
    bool fail();

    std::FILE* _file = nullptr;
    std::string _path;
    int _error = 0;
};

} // namespace engine::network
