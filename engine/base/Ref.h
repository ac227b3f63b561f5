#pragma once

#include <type_traits>

namespace engine {

// Intrusive reference count shared by every engine object. An object is born owned by its
// creator (count 1); the create functions hand that reference to the autorelease pool, so an
// object nobody retains dies when the frame drains the pool.
//
// Threads: the count and the process-wide id counter are plain integers, deliberately neither
// atomic nor locked. Objects are made, retained and released on the main thread; the only
// objects touched elsewhere (loader-thread textures, worker-thread results) must be handed
// over so that a single thread at a time changes their count, and constructing a Ref off the
// main thread races on the id counter.
class Ref {
public:
    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++_referenceCount; }
    // Destroys the object when the last owner lets go. The count must be above 0.
    void release();
    // Hands one existing reference to the current autorelease pool; the count is unchanged
    // until the pool is cleared.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return _referenceCount; }
    unsigned int getObjectId() const { return _objectId; }

protected:
    Ref();

    // Peers of a script binding. No script engine is ever installed, so they keep their
    // initial values; they exist so that a binding could be added without changing layouts.
    int _scriptId = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;

private:
    unsigned int _referenceCount;
    unsigned int _objectId;
};

// Points `slot` at `value`, holding a reference to the new object and giving up the one to the
// old; the new one is retained first, so assigning an object to itself keeps it alive. The slot
// alone names the type, so a derived object or a plain nullptr may be assigned.
template <typename T>
void assignRetained(T*& slot, std::type_identity_t<T>* value)
{
    if (value != nullptr)
        value->retain();
    if (slot != nullptr)
        slot->release();
    slot = value;
}

// What every `create` ends with: the newly made object autoreleased when its initialiser
// succeeded, destroyed otherwise (null stays null, so a failed allocation is passed on).
template <typename T>
T* autoreleaseIfInitialised(T* object, bool initialised)
{
    if (object == nullptr)
        return nullptr;
    if (!initialised) {
        delete static_cast<Ref*>(object);
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
