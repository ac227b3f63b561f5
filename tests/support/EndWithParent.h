// For a process a test starts: it ends when the test process ends, however that ends (a failed
// assertion's abort, a sanitizer's report, a kill by ctest's timeout).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tilvan::test {

// Called in the child right after fork (before exec; the signal is kept across it) with the pid
// of the process that forked it. The kernel sends `signal` when the thread that forked ends, so
// fork from the thread that lives as long as the child should. A parent already gone before
// the request took hold is seen by getppid() and ends the child at once.
inline void endWithParent(pid_t parent, int signal = SIGKILL)
{
    if (::prctl(PR_SET_PDEATHSIG, signal) != 0 || ::getppid() != parent)
        ::_exit(127);
}

} // namespace tilvan::test
