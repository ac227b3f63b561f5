// Memory for decoded pictures. A large picture gets pages of its own, handed back to the system
// the moment it is released. In the heap, the loader thread's pictures (freed once they are
// textures) would leave that thread's arena holding free space that the next scene's pictures,
// of other sizes, fit only in part; the process would keep the largest set ever decoded.
//
// Fresh pages cost a fault each the first time they are written, which on some machines is
// dearer than decoding the picture (4 ms a megabyte measured on the development machine). Own
// blocks are therefore asked for as huge pages: one fault for 2 MB, about 0.06 ms a megabyte
// there. A kernel without them hands out small pages and the block works the same.
#pragma once

#include <cstddef>

namespace engine {

class PixelPages {
public:
    // From this size on a block is mapped on its own; smaller ones come from the heap.
    static constexpr std::size_t kOwnPagesBytes = std::size_t{512} << 10;
    static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

    // Null when the memory cannot be had. Blocks of any size; release with the same length.
    static unsigned char* allocate(std::size_t length);
    static void release(unsigned char* block, std::size_t length);

    // The length an own block maps: whole huge pages.
    static std::size_t mappedLength(std::size_t length);
};

} // namespace engine
