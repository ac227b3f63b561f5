#pragma once

#include <cstdint>
#include <string>

namespace engine::network {

// How a Downloader's backend paces its transfers.
struct DownloaderHints {
    // Transfers running at once; the rest wait in creation order. At least 1.
    uint32_t countOfMaxProcessingTasks = 6;
    // Seconds a transfer may go without receiving anything before it fails; 0 picks the
    // backend's default.
    uint32_t timeoutInSeconds = 45;
    // Appended to a file task's save path to name the file that holds its partial body.
    std::string tempFileNameSuffix = ".tmp";
};

} // namespace engine::network
