// The game as a child of the test, its output in a file; it ends with the test process.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "tests/support/FileBytes.h"

namespace tilvan::test {

class GameProcess {
public:
    GameProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const std::string& outputFile)
        : _outputFile(outputFile)
    {
        _pid = startChildProgram(program, arguments, environment, outputFile);
    }
    ~GameProcess()
    {
        if (_pid > 0 && !_status) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return _pid; }
    // An ended game is reaped here; wait() still tells how it ended.
    bool running() const
    {
        if (_pid <= 0 || _status)
            return false;
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) != _pid)
            return true;
        _status = status;
        return false;
    }
    // The exit status, or -1 when it did not exit by itself.
    int wait()
    {
        int status = 0;
        if (_status)
            status = *_status;
        else if (_pid <= 0 || ::waitpid(_pid, &status, 0) != _pid)
            return -1;
        _status = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const { return readFileBytes(_outputFile); }

private:
    pid_t _pid = -1;
    mutable std::optional<int> _status;
    std::string _outputFile;
};

// Waits while the game runs for the condition. A hang guard only: frames, not the clock, pace
// the game's side.
inline bool waitFor(const GameProcess& game, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 12000; ++attempt) {
        if (done())
            return true;
        if (!game.running())
            return done();
        ::usleep(20000);
    }
    return false;
}

} // namespace tilvan::test
