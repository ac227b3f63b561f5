#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::network {

class DownloadTask;
class IDownloadTask;

// What a Downloader needs of a transfer backend. The handlers are called on the main thread
// only, from Downloader::dispatchPendingEvents, and never after the backend is destroyed; a
// handler may destroy the backend.
class IDownloaderImpl {
public:
    // Copies at most `length` bytes of body not yet handed over into the buffer; returns the
    // count.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;
    using ProgressHandler = std::function<void(const DownloadTask& task, int64_t bytesReceived,
                                               int64_t totalBytesReceived,
                                               int64_t totalBytesExpected,
                                               TransferDataToBuffer& transfer)>;
    using FinishHandler =
        std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                           const std::string& errorMessage, std::vector<unsigned char>& body)>;

    virtual ~IDownloaderImpl() = default;

    // Starts or queues the task's transfer. The backend keeps its own reference to the task
    // until the transfer has ended.
    virtual std::unique_ptr<IDownloadTask>
    createPlatformTask(const std::shared_ptr<const DownloadTask>& task) = 0;

    ProgressHandler progressHandler;
    FinishHandler finishHandler;
};

} // namespace engine::network
