#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Keeps a second copy of the game off the saves and settings this one plays on: a lock on a
// file in each folder the game writes, held for as long as the process lives. The system lets
// go of it when the process ends in any way (a crash, SIGKILL), so no stale lock is left.
class SaveFolderLock {
public:
    static constexpr const char* FILE_NAME = "tilvan.lock";

    enum class Outcome {
        // Every folder is this process's.
        LOCKED,
        // Another running copy holds a folder: heldFolder and holder say which.
        HELD,
        // A folder could not be locked (unwritable, a file system without locks): why says so.
        // Nothing guards the folders then, as before there was a lock.
        UNAVAILABLE,
    };

    SaveFolderLock() = default;
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    // Each folder made if needed, then locked; a folder named twice (one path or another to
    // it) once. On HELD no folder stays locked by this process.
    Outcome acquire(const std::vector<std::string>& folders);
    const std::string& heldFolder() const { return _heldFolder; }
    pid_t holder() const { return _holder; }
    const std::string& why() const { return _why; }

    // The copy holding the lock is asked to bring its window to the front; false when it has
    // gone meanwhile.
    bool askHolderToComeToFront() const;
    // A request from a second copy calls onRequest, from a signal handler: it may only raise a
    // flag.
    static void listenForFrontRequests(void (*onRequest)());

private:
    void releaseAll();

    std::vector<int> _descriptors;
    std::string _heldFolder;
    std::string _heldFile;
    pid_t _holder = 0;
    std::string _why;
};
