// A display for tests that need one: the one already set, or a private X server started for the
// test program and ended when it exits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine::test {

class XvfbDisplay {
public:
    // True when a display can be used; otherwise why not.
    static bool ensure(std::string& why)
    {
        static const std::string failure = start();
        why = failure;
        return failure.empty();
    }

private:
    static std::string start()
    {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') {
            return {};
        }
        int ready[2];
        if (pipe(ready) != 0) {
            return "no pipe for Xvfb";
        }
        const pid_t child = fork();
        if (child < 0) {
            return "cannot fork Xvfb";
        }
        if (child == 0) {
            close(ready[0]);
            // Xvfb picks a free display itself and writes its number once it accepts clients.
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
            return "Xvfb did not start";
        }
        s_server = child;
        std::atexit([] {
            kill(s_server, SIGTERM);
            waitpid(s_server, nullptr, 0);
        });
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }

    static inline pid_t s_server = 0;
};

}  // namespace engine::test
