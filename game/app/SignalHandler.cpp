/*
 * Registers a handler through sigaction; while it runs, only its own signal is additionally
 * blocked.
 */
#include "game/app/SignalHandler.h"

#include <signal.h>

void SignalHandler::install(int signalNumber, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}
