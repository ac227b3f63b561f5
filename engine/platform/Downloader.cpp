/*
 * Checks download requests, hands them to a backend and turns the backend's two events, progress
 * and finish, into the four public callbacks. The constructors all end in the one that takes a
 * backend, which connects the handlers before a task can be created. With DownloaderCurl, events
 * wait in the mailbox until dispatchPendingEvents runs them.
 */
#include "engine/platform/Downloader.h"

#include "engine/platform/DownloadError.h"
#include "engine/platform/DownloadTask.h"
#include "engine/platform/DownloaderCurl.h"
#include "engine/platform/DownloaderHints.h"
#include "engine/platform/DownloaderMailbox.h"
#include "engine/platform/IDownloadTask.h"
#include "engine/platform/IDownloaderImpl.h"

#include <new>

namespace engine::network {

Downloader::Downloader() : Downloader(DownloaderHints{}) {}

Downloader::Downloader(const DownloaderHints& hints)
    : Downloader(std::make_unique<DownloaderCurl>(hints)) {}

Downloader::Downloader(std::unique_ptr<IDownloaderImpl> impl) : _platformImpl(std::move(impl)) {
    installHandlers();
}

Downloader::~Downloader() {
    // The backend goes first so that no handler can run into half-destroyed callbacks.
    _platformImpl.reset();
}

// The handlers hold a bare `this`, which works because a Downloader can't be copied and its
// destructor destroys the backend first.
void Downloader::installHandlers() {
    _platformImpl->progressHandler = [this](const DownloadTask& task, int64_t received,
                                            int64_t total, int64_t expected,
                                            IDownloaderImpl::TransferDataToBuffer&) {
        reportProgress(task, received, total, expected);
    };
    _platformImpl->finishHandler = [this](const DownloadTask& task, int code, int internal,
                                          const std::string& message,
                                          std::vector<unsigned char>& body) {
        reportFinish(task, code, internal, message, body);
    };
}

// Each callback is called through a copy: the callback may delete this Downloader, which
// must not destroy the callable (and what it captured) while it is still running.
void Downloader::reportProgress(const DownloadTask& task, int64_t bytesReceived,
                                int64_t totalBytesReceived, int64_t totalBytesExpected) {
    if (auto callback = onTaskProgressed) {
        callback(task, bytesReceived, totalBytesReceived, totalBytesExpected);
    }
}

// The error code is tested first, then the save path picks the success callback. A finished file
// task with no onFileDownloaded set is dropped rather than passed to onDataDownloaded.
void Downloader::reportFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                              const std::string& errorMessage, std::vector<unsigned char>& body) {
    if (errorCode != static_cast<int>(DownloadError::none)) {
        if (auto callback = onTaskFailed) {
            callback(task, errorCode, errorCodeInternal, errorMessage);
        }
    } else if (!task.savePath.empty()) {
        if (auto callback = onFileDownloaded) {
            callback(task);
        }
    } else if (auto callback = onDataDownloaded) {
        callback(task, body);
    }
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& url,
                                                                       const std::string& savePath,
                                                                       const std::string& taskId) {
    std::shared_ptr<DownloadTask> task(new (std::nothrow) DownloadTask);
    if (!task) {
        return nullptr;
    }
    task->url = url;
    task->savePath = savePath;
    task->taskId = taskId;
    if (url.empty() || savePath.empty()) {
        // The task is filled in before this check so that the callback sees its URL and id. No
        // member is touched after the callback, since it may have deleted this Downloader.
        if (auto callback = onTaskFailed) {
            callback(*task, static_cast<int>(DownloadError::badRequest), 0,
                     "URL or storage path is empty.");
        }
        return nullptr;
    }
    // DownloaderCurl posts even an immediate failure to the mailbox, so the caller holds the
    // returned pointer before a callback for it runs.
    task->platformTask = _platformImpl->createPlatformTask(task);
    return task;
}

void Downloader::dispatchPendingEvents() {
    DownloaderMailbox::dispatch();
}

} // namespace engine::network
