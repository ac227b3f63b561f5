#include "engine/base/PoolManager.h"

#include <algorithm>
#include <new>

#include "engine/base/AutoreleasePool.h"

namespace engine {

PoolManager* PoolManager::s_instance = nullptr;

namespace {
constexpr std::size_t kStackCapacity = 10;
} // namespace

PoolManager::PoolManager() {
    _pools.reserve(kStackCapacity);
}

PoolManager* PoolManager::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) PoolManager();
        if (s_instance != nullptr) {
            // Pushes itself onto the stack it now finds in place; owned by the stack.
            new AutoreleasePool("engine autorelease pool");
        }
    }
    return s_instance;
}

void PoolManager::destroyInstance() {
    if (s_instance == nullptr) {
        return;
    }
    // The manager stays reachable while its pools drain, so destructors that autorelease
    // still find a current pool.
    while (!s_instance->_pools.empty()) {
        delete s_instance->_pools.back();
    }
    delete s_instance;
    s_instance = nullptr;
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    return _pools.empty() ? nullptr : _pools.back();
}

void PoolManager::push(AutoreleasePool* pool) {
    _pools.push_back(pool);
}

void PoolManager::removePool(AutoreleasePool* pool) {
    if (s_instance == nullptr) {
        return;
    }
    auto& pools = s_instance->_pools;
    auto found = std::find(pools.rbegin(), pools.rend(), pool);
    if (found != pools.rend()) {
        pools.erase(std::next(found).base());
    }
}

} // namespace engine
