#pragma once

// Puts a handler of the game's own on a signal. A system call the signal interrupts is restarted,
// so a read or a wait it lands in carries on rather than failing.
class SignalHandler {
public:
    // handler runs in a signal handler: it may only raise a flag or call what is safe there.
    static void install(int signalNumber, void (*handler)(int));
};
