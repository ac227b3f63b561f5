#include "engine/platform/DownloaderMailbox.h"

#include <deque>
#include <mutex>
#include <utility>

namespace engine::network {

namespace {

struct Mailbox {
    std::mutex mutex;
    std::deque<std::function<void()>> events;
};

// Never destroyed: transfer threads of a Downloader leaked at exit may still post.
Mailbox& mailbox() {
    static Mailbox* instance = new Mailbox;
    return *instance;
}

} // namespace

void DownloaderMailbox::post(std::function<void()> event) {
    Mailbox& box = mailbox();
    std::lock_guard<std::mutex> lock(box.mutex);
    box.events.push_back(std::move(event));
}

int DownloaderMailbox::dispatch() {
    std::deque<std::function<void()>> ready;
    {
        Mailbox& box = mailbox();
        std::lock_guard<std::mutex> lock(box.mutex);
        ready.swap(box.events);
    }
    // Run unlocked: an event may create or destroy Downloaders, which post or wait.
    int count = 0;
    for (auto& event : ready) {
        event();
        ++count;
    }
    return count;
}

} // namespace engine::network
