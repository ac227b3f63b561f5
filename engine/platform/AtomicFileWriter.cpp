/*
 * Writes new contents to a uniquely named file beside the target, syncs it, renames it over the
 * target and then syncs the directory. write runs the whole sequence, while temporaryPathFor and
 * commit split it for contents produced elsewhere; both routes end in syncAndRename. The
 * temporary's name carries its writer's process id, which removeAbandonedTemporaries reads back to
 * tell leftovers of ended processes from files that may still be in use.
 */
#include "engine/platform/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        // A signal arrived before any byte was written, so the same call is repeated. A short
        // write instead moves the pointer on and loops for the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Without this the rename itself may not survive a power cut.
void syncDirectoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // "save.dat" gives ".", "/save.dat" gives "/" and "a/save.dat" gives "a".
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here isn't reported.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

constexpr char temporaryMark[] = ".tmp-";

std::string uniqueSuffix()
{
    // Atomic so that threads of one process get different names.
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    // In process 1234 the first suffix is ".tmp-1234-0". writerOf parses this format, so the two
    // must change together.
    std::snprintf(suffix, sizeof(suffix), "%s%d-%u", temporaryMark, static_cast<int>(::getpid()), counter++);
    return suffix;
}

// Creates a fresh file beside the target; O_CREAT lets the umask shape its mode as fopen's
// would, and a replaced file keeps its own mode.
int createTemporaryBeside(const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + uniqueSuffix();
        // O_EXCL refuses a name that already exists, and the next attempt uses a new counter
        // value.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Errors other than EEXIST would not go away with another name, so they end the loop at
        // once with -1.
        if (fd >= 0 || errno != EEXIST) {
            struct stat info;
            if (fd >= 0 && ::stat(path.c_str(), &info) == 0)
                ::fchmod(fd, info.st_mode & 07777);
            return fd;
        }
    }
    return -1;
}

// Takes ownership of `fd`, an open descriptor of `temporaryPath`.
bool syncAndRename(int fd, const std::string& temporaryPath, const std::string& path)
{
    bool synced = ::fsync(fd) == 0;
    // close can report a failed write-back that fsync did not.
    synced = ::close(fd) == 0 && synced;
    // rename replaces the target in one step only within a file system, which is why the temporary
    // sits beside it.
    if (!synced || ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        return false;
    syncDirectoryOf(path);
    return true;
}

bool discard(const std::string& temporaryPath)
{
    // unlink may change errno, so the original cause is saved and put back for the caller.
    int error = errno;
    ::unlink(temporaryPath.c_str());
    errno = error;
    return false;
}

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The writer's process id when `suffix` is what uniqueSuffix makes, otherwise 0.
long writerOf(const std::string& suffix)
{
    // sizeof counts the terminating null: 6 - 1 leaves the five characters of the mark.
    const size_t markLength = sizeof(temporaryMark) - 1;
    if (suffix.compare(0, markLength, temporaryMark) != 0)
        return 0;
    const size_t dash = suffix.find('-', markLength);
    if (dash == std::string::npos)
        return 0;
    const std::string pid = suffix.substr(markLength, dash - markLength);
    // ".tmp-1234-0" yields 1234, while ".tmp-12a-0" and ".tmp-1234-" yield 0. Nine digits at most
    // keep the number within 32 bits.
    if (pid.size() > 9 || !allDigits(pid) || !allDigits(suffix.substr(dash + 1)))
        return 0;
    return std::strtol(pid.c_str(), nullptr, 10);
}

bool processIsRunning(long pid)
{
    // Signal 0 only checks that the process exists; EPERM means it exists but may not be signalled
    // by this one.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool AtomicFileWriter::write(const std::string& path, const void* bytes, size_t size)
{
    if (path.empty())
        return false;
    std::string temporary;
    int fd = createTemporaryBeside(path, temporary);
    if (fd < 0)
        return false;
    if (!writeAll(fd, static_cast<const unsigned char*>(bytes), size)) {
        ::close(fd);
        return discard(temporary);
    }
    // syncAndRename has closed fd whether or not it succeeded, so only the name is left to remove.
    return syncAndRename(fd, temporary, path) || discard(temporary);
}

std::string AtomicFileWriter::temporaryPathFor(const std::string& path)
{
    return path + uniqueSuffix();
}

int AtomicFileWriter::removeAbandonedTemporaries(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return 0;
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string candidate = entry->d_name;
        // Requiring a longer name skips the target itself.
        if (candidate.size() <= name.size() || candidate.compare(0, name.size(), name) != 0)
            continue;
        const long writer = writerOf(candidate.substr(name.size()));
        // This process's own temporaries stay, since another thread may be between creating and
        // renaming one.
        if (writer == 0 || writer == static_cast<long>(::getpid()) || processIsRunning(writer))
            continue;
        if (::unlink((directory + "/" + candidate).c_str()) == 0)
            ++removed;
    }
    ::closedir(folder);
    return removed;
}

bool AtomicFileWriter::commit(const std::string& temporaryPath, const std::string& path, OnFailure onFailure)
{
    // Read-only is enough, as the descriptor serves only to sync a file that is already written.
    int fd = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && syncAndRename(fd, temporaryPath, path))
        return true;
    return onFailure == OnFailure::Discard ? discard(temporaryPath) : false;
}

} // namespace engine
