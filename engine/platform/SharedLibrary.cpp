/*
 * Wraps dlopen, dlsym and dlclose around one handle. The constructor and symbol record why they
 * failed instead of throwing, and the callers read that text afterwards.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname, bool global) : _soname(soname)
{
    _handle = dlopen(soname, RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (_handle == nullptr) {
        const char* reason = dlerror();
        _failure = "cannot open " + _soname + ": " + (reason != nullptr ? reason : "unknown error");
    }
}

SharedLibrary::~SharedLibrary()
{
    if (_handle != nullptr && !_kept)
        dlclose(_handle);
}

// RTLD_NOLOAD finds the library only if it is already loaded, and RTLD_NODELETE then marks it to
// stay.
void SharedLibrary::pinIfLoaded(const char* soname)
{
    // The handle is never closed: that is the point.
    dlopen(soname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void* SharedLibrary::symbol(const char* name)
{
    // Leaves the reason from the failed open in place.
    if (_handle == nullptr)
        return nullptr;
    void* found = dlsym(_handle, name);
    if (found == nullptr)
        _failure = "missing " + std::string(name) + " in " + _soname;
    return found;
}

}  // namespace engine
