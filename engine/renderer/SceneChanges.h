#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// A count of the changes that may alter what a frame draws: a node's geometry, order, colour
// or visibility, a drawing node's content, a program's uniforms or textures, the pixels of a
// texture or the bytes of a buffer. Whatever changes such state notes it here, at the moment
// of the change and only when the value really differs; a frame with no change noted since
// the last frame whose scene was visited would queue the very same commands, so its visit
// may be skipped. Missing a note would leave a stale picture on screen: `--frame-checksums`
// visits every frame all the same and reports a frame whose notes were missed.
class SceneChanges {
public:
    static void note() { s_count.fetch_add(1, std::memory_order_relaxed); }
    static uint64_t count() { return s_count.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> s_count{0};
};

}  // namespace engine
