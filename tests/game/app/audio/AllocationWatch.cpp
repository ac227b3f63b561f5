/*
 * Feeds a per-thread counter from the sanitizer's malloc and free hooks, which count just while a
 * watch is alive on that thread.
 */
#include "AllocationWatch.h"

#include <cstddef>

// Weak, so the program links without the sanitizer runtime; the address is then null, which
// installed tests before calling.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*))
    __attribute__((weak));

namespace audiotest {

namespace {

thread_local bool watching = false;
thread_local long counted = 0;

void onMalloc(const volatile void*, std::size_t)
{
    if (watching)
        ++counted;
}

void onFree(const volatile void* pointer)
{
    // Freeing null releases nothing and is not counted.
    if (watching && pointer)
        ++counted;
}

bool installed()
{
    // The runtime keeps hooks for good, so they go in once.
    static const bool done = __sanitizer_install_malloc_and_free_hooks &&
                             __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return done;
}

}  // namespace

AllocationWatch::AllocationWatch()
{
    installed();
    // Each new watch restarts this thread's count, so watches on one thread must not overlap.
    counted = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch()
{
    watching = false;
}

bool AllocationWatch::available()
{
    return installed();
}

long AllocationWatch::count() const
{
    return counted;
}

}  // namespace audiotest
