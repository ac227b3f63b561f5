#include "game/app/TerminationSignals.h"

#include <signal.h>

#include <atomic>

namespace {

void (*closeRequestHandler)() = nullptr;
std::atomic<bool> closeAsked{false};

void onTerminationSignal(int signalNumber)
{
    if (closeAsked.exchange(true)) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    if (closeRequestHandler != nullptr)
        closeRequestHandler();
}

} // namespace

void TerminationSignals::listen(void (*onRequest)())
{
    closeRequestHandler = onRequest;
    struct sigaction action{};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed before SDL starts, which then leaves them to us rather than turning them into a
    // quit event that only a window's event loop reads.
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
