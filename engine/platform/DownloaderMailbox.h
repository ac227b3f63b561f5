#pragma once

#include <functional>

namespace engine::network {

// Carries download events from transfer threads to the main thread. Process-wide, so one
// call per frame serves every Downloader.
class DownloaderMailbox {
public:
    // Any thread. Events run in posting order.
    static void post(std::function<void()> event);
    // Main thread. Runs the events posted before the call; returns how many ran.
    static int dispatch();
};

} // namespace engine::network
