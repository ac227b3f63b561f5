#include "tests/support/ScratchRoot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tilvan::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "tilvan-test-";
constexpr const char* kOwnerFile = ".owner";

// Removes the folders of test processes that are gone: their owner file is no longer locked.
// A folder without an owner file is still being made and is left alone.
void removeAbandoned(const fs::path& temporary)
{
    std::error_code error;
    for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kPrefix, 0) != 0)
            continue;
        const int owner = ::open((folder / kOwnerFile).c_str(), O_RDONLY | O_CLOEXEC);
        if (owner < 0)
            continue;
        if (::flock(owner, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        ::close(owner);
    }
}

std::string programName()
{
    std::error_code error;
    const std::string name = fs::read_symlink("/proc/self/exe", error).filename().string();
    return name.empty() ? "program" : name;
}

pid_t ownerProcess = 0;

void removeAtExit()
{
    // A forked child that exits normally must leave its parent's folder in place.
    if (::getpid() != ownerProcess)
        return;
    std::error_code ignored;
    fs::remove_all(scratchRoot(), ignored);
}

fs::path temporaryFolder()
{
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : temporary;
}

// Every test program clears up after killed ones as it starts, whether it makes scratch
// folders itself or not.
[[maybe_unused]] const bool abandonedRemoved = (removeAbandoned(temporaryFolder()), true);

std::string makeRoot()
{
    const fs::path temporary = temporaryFolder();
    std::string pattern = (temporary / (kPrefix + programName() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("cannot make a scratch folder in " + temporary.string()).c_str());
        std::abort();
    }
    // Locked before it takes its name, so no other program finds the folder's owner file
    // unlocked. Held for the life of the process (and of children forked from it), never passed
    // to a program a test starts.
    const fs::path unnamed = fs::path(pattern) / ".owner-unlocked";
    const int owner = ::open(unnamed.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (owner < 0 || ::flock(owner, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(unnamed.c_str(), (fs::path(pattern) / kOwnerFile).c_str()) != 0) {
        std::perror(("cannot lock the scratch folder " + pattern).c_str());
        std::abort();
    }
    ownerProcess = ::getpid();
    std::atexit(removeAtExit);
    return pattern;
}

} // namespace

const std::string& scratchRoot()
{
    // Never destroyed: it is still needed by the removal at exit, which runs after the
    // destructors of statics made later than it was registered.
    static const std::string* const root = new std::string(makeRoot());
    return *root;
}

} // namespace tilvan::test
