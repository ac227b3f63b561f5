#include "engine/platform/PixelPages.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace engine {

namespace {

thread_local bool t_ownPages = false;

} // namespace

void PixelPages::useOwnPagesOnThisThread(bool use)
{
    t_ownPages = use;
}

std::size_t PixelPages::mappedLength(std::size_t length)
{
    return (length + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

unsigned char* PixelPages::allocate(std::size_t length, std::size_t& blockLength)
{
    if (!t_ownPages || length < kOwnPagesBytes) {
        blockLength = 0;
        return static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    }
    unsigned char* block = mapOwn(length);
    blockLength = block != nullptr ? length : 0;
    return block;
}

unsigned char* PixelPages::mapOwn(std::size_t length)
{
    // A huge page must start on a huge-page boundary, so one page more is mapped and the
    // slack on either side of the aligned span is given back at once.
    const std::size_t span = mappedLength(length);
    const std::size_t reserved = span + kHugePageBytes;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* const first = static_cast<unsigned char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(first);
    const std::size_t head = (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
    unsigned char* const block = first + head;
    if (head > 0)
        munmap(first, head);
    munmap(block + span, reserved - head - span);
    madvise(block, span, MADV_HUGEPAGE);
    // The sanitizer does not watch mappings of their own: the span's tail past the block is
    // marked so that a decoder writing past its picture is still caught.
    ASAN_POISON_MEMORY_REGION(block + length, span - length);
    return block;
}

void PixelPages::release(unsigned char* block, std::size_t blockLength)
{
    if (block == nullptr)
        return;
    if (blockLength == 0) {
        std::free(block);
        return;
    }
    ASAN_UNPOISON_MEMORY_REGION(block, mappedLength(blockLength));
    munmap(block, mappedLength(blockLength));
}

} // namespace engine
