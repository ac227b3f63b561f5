// A loopback HTTP server for tests: tests/data/platform/http_server.py run as a child process
// on 127.0.0.1, ended with the object or with the test process. Its routes are described in the
// script.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/EndWithParent.h"

// Starts a Python script as a child process and talks to it over two pipes and a loopback socket.
// The constructor blocks until the script prints its port number on standard output, so url() and
// get() can be used as soon as the object exists. The destructor closes the child's input, signals
// it and waits for it. A port of 0 means that no number was read.
class TestHttpServer {
public:
    TestHttpServer() {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            return;
        }
        std::string script = std::string(TILVAN_TEST_DATA_DIR) + "/platform/http_server.py";
        // Taken before the fork, so that the child holds the test process's id, not its own.
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            tilvan::test::endWithParent(parent, SIGTERM);
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied
            // from the test process.
            _exit(127);
        }
        close(toChild[0]);
        // With the parent's copy of the write end closed, a child that dies early gives end of
        // file here instead of a endless wait.
        close(fromChild[1]);
        _stdin = toChild[1];
        FILE* out = fdopen(fromChild[0], "r");
        if (out && std::fscanf(out, "%d", &_port) != 1) {
            _port = 0;
        }
        if (out) {
            std::fclose(out);
        }
    }

    ~TestHttpServer() {
        if (_stdin >= 0) {
            close(_stdin);
        }
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            // Reaps the child, so no zombie is left behind.
            waitpid(_pid, nullptr, 0);
        }
    }

    // A copy would close the same descriptor and signal the same process twice.
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    // The body of a plain GET, or empty when the server cannot be reached.
    std::string get(const std::string& path) const {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string response;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                // HTTP/1.0 without keep-alive: the reply ends when the server closes the
                // connection and recv returns 0.
                for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;) {
                    response.append(buffer, static_cast<size_t>(n));
                }
            }
        }
        close(fd);
        size_t bodyStart = response.find("\r\n\r\n");
        // For "HTTP/1.0 200 OK\r\n\r\nhi" the blank line is found at 15 and the body starts at 19.
        // The status is not looked at.
        return bodyStart == std::string::npos ? std::string() : response.substr(bodyStart + 4);
    }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _port = 0;
};
