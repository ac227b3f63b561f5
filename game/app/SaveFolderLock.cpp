#include "game/app/SaveFolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "game/app/SignalHandler.h"

namespace {

// The front request: a signal the game does not otherwise use.
constexpr int kFrontSignal = SIGUSR1;

void (*frontRequestHandler)() = nullptr;

void onFrontSignal(int)
{
    if (frontRequestHandler != nullptr)
        frontRequestHandler();
}

flock wholeFile(short type)
{
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// The process that holds a lock on the file, or 0 when none does. Record locks, unlike flock's,
// name their holder.
pid_t lockHolder(const std::string& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    flock probe = wholeFile(F_WRLCK);
    const bool asked = ::fcntl(descriptor, F_GETLK, &probe) == 0;
    ::close(descriptor);
    return asked && probe.l_type != F_UNLCK ? probe.l_pid : 0;
}

std::string canonical(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    return error ? folder : path.string();
}

} // namespace

SaveFolderLock::~SaveFolderLock()
{
    releaseAll();
}

void SaveFolderLock::releaseAll()
{
    for (const int descriptor : _descriptors)
        ::close(descriptor);
    _descriptors.clear();
}

SaveFolderLock::Outcome SaveFolderLock::acquire(const std::vector<std::string>& folders)
{
    std::set<std::string> done;
    for (const std::string& given : folders) {
        std::error_code error;
        std::filesystem::create_directories(given, error);
        const std::string folder = canonical(given);
        if (!done.insert(folder).second)
            continue;
        const std::string file = (std::filesystem::path(folder) / FILE_NAME).string();
        // Close-on-exec: a program the game starts (a browser for a link) must not hold it.
        const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            _why = file + ": " + std::strerror(errno);
            return Outcome::UNAVAILABLE;
        }
        flock lock = wholeFile(F_WRLCK);
        if (::fcntl(descriptor, F_SETLK, &lock) == 0) {
            _descriptors.push_back(descriptor);
            continue;
        }
        const int failure = errno;
        ::close(descriptor);
        if (failure != EACCES && failure != EAGAIN) {
            _why = file + ": " + std::strerror(failure);
            return Outcome::UNAVAILABLE;
        }
        releaseAll();
        _heldFolder = folder;
        _heldFile = file;
        _holder = lockHolder(file);
        return Outcome::HELD;
    }
    return Outcome::LOCKED;
}

bool SaveFolderLock::askHolderToComeToFront() const
{
    if (_holder <= 0)
        return false;
    // Through a handle on the process itself, taken while it is seen to hold the lock: a
    // process that has ended meanwhile cannot pass its number on to another that gets the
    // signal.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, _holder, 0));
    if (process < 0)
        return false;
    const bool sent = lockHolder(_heldFile) == _holder &&
                      ::syscall(SYS_pidfd_send_signal, process, kFrontSignal, nullptr, 0) == 0;
    ::close(process);
    return sent;
}

void SaveFolderLock::listenForFrontRequests(void (*onRequest)())
{
    frontRequestHandler = onRequest;
    SignalHandler::install(kFrontSignal, onFrontSignal);
}
