#include "game/app/TerminationSignals.h"

#include <signal.h>

#include <atomic>

#include "game/app/SignalHandler.h"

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
    // Installed before SDL starts, which then leaves them to us rather than turning them into a
    // quit event that only a window's event loop reads.
    SignalHandler::install(SIGTERM, onTerminationSignal);
    SignalHandler::install(SIGINT, onTerminationSignal);
}
