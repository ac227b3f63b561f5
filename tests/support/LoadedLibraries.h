// Whether a shared library is in the test process now, for code that opens one only while it
// needs it.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <string>

namespace engine::test {

// True when a file whose name starts `name` (as "libcurl.so") is mapped into this process.
inline bool libraryLoaded(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + name) != std::string::npos)
            return true;
    return false;
}

// Keeps the GL driver a window's context loaded (Mesa's .../dri/<name>_dri.so) mapped until the
// process ends. The X display's close unloads it, and the leak checker, which runs later, can
// then neither name nor suppress what the driver keeps for the life of a display: the report
// shows an "<unknown module>". Call it once a window's context exists.
inline void keepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace engine::test
