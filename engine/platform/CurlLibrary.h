#pragma once

#include <memory>
#include <string>

// The calls go through this library's pointers, which the type-checking macros would rewrite.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "engine/platform/SharedLibrary.h"

namespace engine::network {

#define TILVAN_CURL_FUNCTIONS(F)                                                                                       \
    F(curl_global_init)                                                                                                \
    F(curl_global_cleanup)                                                                                             \
    F(curl_easy_init)                                                                                                  \
    F(curl_easy_cleanup)                                                                                               \
    F(curl_easy_setopt)                                                                                                \
    F(curl_easy_getinfo)                                                                                               \
    F(curl_easy_strerror)                                                                                              \
    F(curl_multi_init)                                                                                                 \
    F(curl_multi_cleanup)                                                                                              \
    F(curl_multi_add_handle)                                                                                           \
    F(curl_multi_remove_handle)                                                                                        \
    F(curl_multi_perform)                                                                                              \
    F(curl_multi_poll)                                                                                                 \
    F(curl_multi_wakeup)                                                                                               \
    F(curl_multi_info_read)

// libcurl, opened while a downloader lives. Linked into the program, it and the protocol and TLS
// libraries it pulls in held some 4 MB of pages for the whole run, when the game downloads only
// from the puzzle scenes.
class CurlLibrary {
public:
    // The library, opened and set up by the first holder and closed when the last lets go; null,
    // with why in `failure`, when it or one of its functions is missing.
    static std::shared_ptr<const CurlLibrary> acquire(std::string& failure);

    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

#define TILVAN_DECLARE(name) decltype(&::name) name = nullptr;
    TILVAN_CURL_FUNCTIONS(TILVAN_DECLARE)
#undef TILVAN_DECLARE

private:
    CurlLibrary();

    SharedLibrary _library;
    std::string _failure;
    bool _initialised = false;
};

}  // namespace engine::network
