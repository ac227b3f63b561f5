/*
 * Opens libcurl at run time, fills in a pointer for each listed function and runs libcurl's global
 * setup; a failure at either stage makes acquire return null with the reason.
 */
#include "engine/platform/CurlLibrary.h"

namespace engine::network {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

}  // namespace

CurlLibrary::CurlLibrary() : _library(kLibrary)
{
#define TILVAN_RESOLVE(name) _library.resolveUnlessFailed(#name, name, _failure);
    TILVAN_CURL_FUNCTIONS(TILVAN_RESOLVE)
#undef TILVAN_RESOLVE
    if (!_failure.empty())
        return;
    _initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!_initialised)
        _failure = "libcurl could not set itself up";
}

CurlLibrary::~CurlLibrary()
{
    if (_initialised)
        curl_global_cleanup();
}

std::shared_ptr<const CurlLibrary> CurlLibrary::acquire(std::string& failure)
{
    return holdWhileUsed<CurlLibrary>([&failure]() -> std::shared_ptr<const CurlLibrary> {
        // The constructor is private, which std::make_shared could not reach, so the object is
        // built with new here.
        std::shared_ptr<const CurlLibrary> opened(new CurlLibrary());
        if (opened->_failure.empty())
            return opened;
        failure = opened->_failure;
        return nullptr;
    });
}

}  // namespace engine::network
