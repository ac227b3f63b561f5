/*
 * Makes a finished temporary file durable and moves it into place, or deletes it and reports why.
 */
#include "game/app/audio/FileCommit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace audio {

std::string FileCommit::temporaryPathFor(const std::string& path)
{
    return path + ".tmp" + std::to_string(::getpid());
}

bool FileCommit::commit(const std::string& temporaryPath, const std::string& path, std::string& error)
{
    const int fd = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    // The rename waits for the sync, so the destination's name never moves to data still unwritten
    // to disk.
    ok = ok && std::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporaryPath.c_str());
    }
    return ok;
}

}  // namespace audio
