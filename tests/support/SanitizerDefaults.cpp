// Sanitizer settings every test program starts with; ASAN_OPTIONS in the environment still
// overrides them one by one.
//
// intercept_tls_get_addr=0: the leak checker stops following the dynamic thread-local blocks
// of libraries loaded later (the GL driver and the LLVM it loads). This runtime finds a block's
// extent by reading a header that glibc no longer writes in front of it; a block that happens
// to start 16 bytes into a page yields a garbage range, and scanning it crashes the checker's
// stop-the-world at exit ("Tracer caught signal 11") after the tests have passed. What such a
// block points to is still reached through the thread's own thread-local data.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
