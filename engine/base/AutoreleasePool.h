#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Ref;

// A list of pending releases. An entry is not a reference: the pool never retains, it only
// releases each entry once when cleared. Constructing a pool makes it the current one.
class AutoreleasePool {
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends without retaining and without looking for duplicates: an object added twice
    // is released twice.
    void addObject(Ref* object);
    // Releases every entry added so far, oldest first. Objects autoreleased while this runs
    // (by destructors, say) wait for the next clear.
    void clear();

    bool contains(const Ref* object) const;
    std::size_t getPendingCount() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

} // namespace engine
