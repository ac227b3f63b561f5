#pragma once

#include <memory>
#include <string>

namespace engine::network {

class IDownloadTask;

// One request. Shared between its creator and the backend; it lives until both let go, and
// always until its final callback has returned.
class DownloadTask {
public:
    DownloadTask();
    virtual ~DownloadTask();

    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    // Passed through untouched; may be empty.
    std::string taskId;
    std::string url;
    // Empty for a data task, whose body is handed over in memory.
    std::string savePath;
    std::unique_ptr<IDownloadTask> platformTask;
};

} // namespace engine::network
