#pragma once

namespace engine::network {

// A backend's own per-task object, owned by the DownloadTask it belongs to.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

} // namespace engine::network
