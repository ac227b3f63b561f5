#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

namespace engine {

namespace {
// Wraps silently at 2^32; ids only need to tell live objects apart.
unsigned int lastObjectId = 0;
} // namespace

Ref::Ref() : _referenceCount(1), _objectId(++lastObjectId) {}

Ref::~Ref() = default;

void Ref::release() {
    assert(_referenceCount > 0 && "Ref::release on an object that is already dead");
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace engine
