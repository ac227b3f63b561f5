#pragma once

#include <vector>

namespace engine {

class AutoreleasePool;

// The stack of autorelease pools, current pool last. The engine only ever uses the one pool
// made with the manager; the frame clears it after drawing. Main thread only.
class PoolManager {
public:
    // Makes the manager and its first pool, "engine autorelease pool", on first use.
    static PoolManager* getInstance();
    // Deletes every pool (each releasing its pending objects) and the manager; a later use
    // makes a fresh manager and pool.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    void push(AutoreleasePool* pool);

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager() = default;

    // A pool leaving the stack. Normally the top, but a pool destroyed out of order is
    // taken out where it stands rather than popping its neighbour.
    static void removePool(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _pools;

    static PoolManager* s_instance;
};

} // namespace engine
