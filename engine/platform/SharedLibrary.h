#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace engine {

// A shared library opened at run time, for a feature that needs it only now and then, so the
// process does not carry its pages (and those of everything it pulls in) for its whole life.
// Closed when this goes, unless kept for the process.
class SharedLibrary {
public:
    // Opens `soname` with RTLD_NOW and the given visibility; failure() says why when it cannot.
    explicit SharedLibrary(const char* soname, bool global = false);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Why the library or the last function looked up is missing; empty when nothing failed.
    const std::string& failure() const { return _failure; }

    // Sets `function` to the library's function `name`; false, with the failure recorded, when
    // the library or the function is missing.
    template <typename Function>
    bool resolve(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

    // One lookup of a run that stops at the first missing function: nothing once `failure`
    // holds a reason, else resolve, with this library's reason put in `failure` on a miss.
    template <typename Function>
    void resolveUnlessFailed(const char* name, Function& function, std::string& failure)
    {
        if (failure.empty() && !resolve(name, function))
            failure = _failure;
    }

    // For libraries that cannot be unloaded (GTK): the handle is never closed.
    void keepForProcess() { _kept = true; }

    // Keeps `soname`, if something opened has pulled it in, loaded for the rest of the process:
    // for a library whose start-up keeps memory in its own variables, which unloading it would
    // lose.
    static void pinIfLoaded(const char* soname);

private:
    void* symbol(const char* name);

    void* _handle = nullptr;
    std::string _soname;
    std::string _failure;
    bool _kept = false;
};

// One `Library` for every user at once: the first to ask opens it with `open` (null when it
// cannot), and it closes when the last holder lets go.
template <typename Library, typename Open>
std::shared_ptr<const Library> holdWhileUsed(Open open)
{
    struct Shared {
        std::mutex mutex;
        std::weak_ptr<const Library> held;
    };
    static Shared shared;
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (auto held = shared.held.lock())
        return held;
    std::shared_ptr<const Library> opened = open();
    shared.held = opened;
    return opened;
}

}  // namespace engine
