#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine::backend {

// Backend state objects kept by a 32-bit hash of the key they were made from. The hash only
// narrows the search: the whole key is compared on every hit, so two keys that hash alike
// never share a state. Holds one reference to each value.
template <typename Key, typename Value>
class HashedStateCache {
public:
    HashedStateCache() = default;
    HashedStateCache(const HashedStateCache&) = delete;
    HashedStateCache& operator=(const HashedStateCache&) = delete;
    ~HashedStateCache() { clear(); }

    // Null when no state was made from exactly this key.
    Value* find(uint32_t hash, const Key& key) const
    {
        auto [first, last] = _entries.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (it->second.key == key)
                return it->second.value;
        return nullptr;
    }

    // Replaces a state stored under an equal key.
    void insert(uint32_t hash, const Key& key, Value* value)
    {
        if (!value)
            return;
        auto [first, last] = _entries.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (it->second.key == key) {
                assignRetained(it->second.value, value);
                return;
            }
        }
        value->retain();
        _entries.emplace(hash, Entry{key, value});
    }

    void clear()
    {
        for (auto& [hash, entry] : _entries)
            entry.value->release();
        _entries.clear();
    }

    std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        Key key;
        Value* value;
    };

    std::unordered_multimap<uint32_t, Entry> _entries;
};

}  // namespace engine::backend
