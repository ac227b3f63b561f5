// A display for tests that need one: the one already set, or a private X server started for the
// test program and ended when it ends, however it ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/EndWithParent.h"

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

    struct Server {
        pid_t pid = -1;
        std::string display;  // ":N"; empty when it did not start
        std::string why;      // why it did not start
    };

    // A new X server as a child of this process, accepting clients when this returns, with one
    // screen of the given size and depth. It is sent SIGTERM when the calling thread ends, so
    // call it from the main thread.
    static Server launch(const char* screen = "1024x768x24")
    {
        Server server;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            server.why = "no pipe for Xvfb";
            return server;
        }
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0) {
            close(ready[0]);
            close(ready[1]);
            server.why = "cannot fork Xvfb";
            return server;
        }
        if (child == 0) {
            // SIGTERM, not SIGKILL: the server removes its lock file and socket as it goes.
            tilvan::test::endWithParent(parent, SIGTERM);
            // Xvfb picks a free display itself and writes its number once it accepts clients.
            fcntl(ready[1], F_SETFD, 0);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        // A hang guard only: a server that starts at all writes its number well within it.
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 120000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
            server.why = "Xvfb did not start";
            return server;
        }
        server.pid = child;
        server.display = ":" + number;
        return server;
    }

private:
    static std::string start()
    {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') {
            return {};
        }
        const Server server = launch();
        if (server.pid < 0) {
            return server.why;
        }
        s_server = server.pid;
        std::atexit([] {
            kill(s_server, SIGTERM);
            waitpid(s_server, nullptr, 0);
        });
        setenv("DISPLAY", server.display.c_str(), 1);
        return {};
    }

    static inline pid_t s_server = 0;
};

}  // namespace engine::test
