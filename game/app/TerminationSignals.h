#pragma once

// SIGTERM and SIGINT ask the game to close as its window's close button does: it saves and
// ends at the next frame, headless or in a window. A second such signal, for a close that does
// not end, ends the program at once.
class TerminationSignals {
public:
    // onRequest is called from a signal handler: it may only raise a flag.
    static void listen(void (*onRequest)());
};
