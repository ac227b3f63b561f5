/*
 * Defines DownloadTask's destructor where IDownloadTask is complete, as unique_ptr needs.
 */
#include "engine/platform/DownloadTask.h"

#include "engine/platform/IDownloadTask.h"

namespace engine::network {

DownloadTask::DownloadTask() = default;
DownloadTask::~DownloadTask() = default;

} // namespace engine::network
