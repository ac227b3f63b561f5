#pragma once

#include "engine/platform/IDownloaderImpl.h"

#include <memory>

namespace engine::network {

struct DownloaderHints;

// The network backend: transfers run on a worker thread of their own; their events reach the
// handlers through DownloaderMailbox on the main thread. A file task writes its body into the
// save path plus the hints' suffix and renames that onto the save path once the body is
// whole; an interrupted transfer leaves it there for the next task to the same path to resume.
class DownloaderCurl : public IDownloaderImpl {
public:
    explicit DownloaderCurl(const DownloaderHints& hints);
    // Cancels every transfer, keeping the partial bodies of file tasks; no handler runs after.
    ~DownloaderCurl() override;

    std::unique_ptr<IDownloadTask>
    createPlatformTask(const std::shared_ptr<const DownloadTask>& task) override;

private:
    struct Engine;
    std::unique_ptr<Engine> _engine;
};

} // namespace engine::network
