// Starts a program for a test as a child that ends with the test process (EndWithParent.h).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/EndWithParent.h"

extern char** environ;

namespace tilvan::test {

// `program` run with `arguments`, in this process's environment plus `extraEnvironment`
// ("NAME=value" each), its standard output and error into `outputFile` when one is named.
// Its pid, or -1 when it cannot be started. Call from the thread that lives as long as the
// child should (the main thread).
inline pid_t startChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& extraEnvironment = {},
                               const std::string& outputFile = {})
{
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a copy of a process with other threads.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    const auto replaced = [&extraEnvironment](const std::string& entry) {
        for (const std::string& extra : extraEnvironment)
            if (entry.compare(0, entry.find('='), extra, 0, extra.find('=')) == 0)
                return true;
        return false;
    };
    for (char** each = environ; *each != nullptr; ++each)
        if (!replaced(*each))
            envp.push_back(*each);
    for (const std::string& entry : extraEnvironment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    int output = -1;
    if (!outputFile.empty()) {
        output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0)
            return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        endWithParent(parent);
        if (output >= 0 && (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0))
            ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (output >= 0)
        ::close(output);
    return child;
}

} // namespace tilvan::test
