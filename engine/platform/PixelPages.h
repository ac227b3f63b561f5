// Memory for decoded pictures. A large picture decoded on a loader thread gets pages of its own,
// handed back to the system the moment it is released. In the heap it would stay with the loader
// thread's arena once the main thread, having made it a texture, frees it: the arena would keep
// free space that the next scene's pictures, of other sizes, fit only in part, and the process
// the largest set ever decoded. Pictures decoded on the main thread stay in its heap, where the
// next one reuses their pages at once.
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
    // From this size on, a block a loader thread asks for is mapped on its own.
    static constexpr std::size_t kOwnPagesBytes = std::size_t{512} << 10;
    static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

    // Called by a thread that decodes pictures for another to use.
    static void useOwnPagesOnThisThread(bool use);

    // Null when the memory cannot be had. `blockLength` receives what release needs: the
    // length of an own block, 0 for heap memory.
    static unsigned char* allocate(std::size_t length, std::size_t& blockLength);
    static void release(unsigned char* block, std::size_t blockLength);

    // The length an own block maps: whole huge pages.
    static std::size_t mappedLength(std::size_t length);

private:
    static unsigned char* mapOwn(std::size_t length);
};

} // namespace engine
