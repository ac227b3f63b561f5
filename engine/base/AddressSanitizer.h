// Whether this build runs under AddressSanitizer: GCC says so by a macro, clang by a feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TILVAN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILVAN_ADDRESS_SANITIZER 1
#endif
#endif
