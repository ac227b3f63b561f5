// Counts the heap allocations and frees made on one thread while a watch is alive, through the
// sanitizer runtime's allocation hooks (the tests run under AddressSanitizer).
#pragma once

namespace audiotest {

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // False in a build without the sanitizer runtime, where nothing is counted.
    static bool available();
    long count() const;
};

}  // namespace audiotest
