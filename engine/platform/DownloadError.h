#pragma once

namespace engine::network {

// The codes onTaskFailed receives (as int). The internal code and message depend on the case:
// badRequest: 0 and "URL or storage path is empty.";
// fileCopyFailed: the system error number and its description;
// transferFailed: the transfer library's error code and text, or 0 and the status message when
// the server answered with a status above 399.
enum class DownloadError : int {
    none = 0,
    badRequest = -1,
    fileCopyFailed = -2,
    transferFailed = -3,
};

} // namespace engine::network
