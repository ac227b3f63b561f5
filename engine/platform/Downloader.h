#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::network {

class DownloadTask;
class IDownloaderImpl;
struct DownloaderHints;

// Fetches files over HTTP(S). Every callback runs on the main thread inside
// dispatchPendingEvents, which the frame driver calls between frames. Each task ends with
// exactly one of onFileDownloaded / onDataDownloaded / onTaskFailed unless the Downloader is
// destroyed first; after that nothing more arrives. A callback may delete the Downloader.
class Downloader {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    // Runs on the given backend instead of the network one.
    explicit Downloader(std::unique_ptr<IDownloaderImpl> impl);
    ~Downloader();

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts or queues a GET of `url` into `savePath`. The transfer goes on when the returned
    // pointer is dropped. An empty URL or path fails inside this call and gives null.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& savePath,
                                                               const std::string& taskId = "");

    // Runs the callbacks of every Downloader that are ready. Main thread only, never from
    // inside a scheduler update; callbacks posted while it runs wait for the next call.
    static void dispatchPendingEvents();

    std::function<void(const DownloadTask& task, std::vector<unsigned char>& body)>
        onDataDownloaded;
    std::function<void(const DownloadTask& task)> onFileDownloaded;
    // Bytes since the previous report, bytes of the file so far, its whole size. Reported only
    // when the server announces the size.
    std::function<void(const DownloadTask& task, int64_t bytesReceived,
                       int64_t totalBytesReceived, int64_t totalBytesExpected)>
        onTaskProgressed;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorMessage)>
        onTaskFailed;

private:
    void installHandlers();
    void reportProgress(const DownloadTask& task, int64_t bytesReceived,
                        int64_t totalBytesReceived, int64_t totalBytesExpected);
    void reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                      const std::string& errorMessage, std::vector<unsigned char>& body);

    std::unique_ptr<IDownloaderImpl> _platformImpl;
};

} // namespace engine::network
