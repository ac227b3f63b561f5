#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/PoolManager.h"
#include "engine/base/Ref.h"

namespace engine {

namespace {
// Enough for a busy frame, so the first frames do not grow the array step by step.
constexpr std::size_t kInitialCapacity = 150;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(kInitialCapacity);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    // Destructors run by a clear may autorelease more objects; a pool that is going away has
    // no next clear, so keep draining until nothing is pending instead of leaking them.
    while (!_managedObjects.empty()) {
        clear();
    }
    PoolManager::removePool(this);
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    // Swap first: releases may autorelease again, and those entries belong to the next clear.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) !=
           _managedObjects.end();
}

} // namespace engine
