/*
 * Keeps object pointers in a malloc'd header plus a separate block of slots that grows by
 * doubling. Appending retains the object, and the removal functions give that reference back,
 * except where refArrayRemoveAt is told not to release. Slots 0 to count - 1 are in use; a stored
 * null takes up a slot but is neither retained nor released. Growth may move the slot block, so a
 * pointer into items must be fetched again after an append.
 */
#include "engine/base/RefArray.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Ref.h"

namespace engine {

namespace {
constexpr std::int64_t kDefaultCapacity = 7;
} // namespace

RefArray* refArrayCreate(std::int64_t capacity) {
    if (capacity <= 0) {
        capacity = kDefaultCapacity;
    }
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    array->count = 0;
    array->capacity = capacity;
    array->items = static_cast<Ref**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(Ref*)));
    return array;
}

void refArrayFree(RefArray*& array) {
    if (array == nullptr) {
        return;
    }
    refArrayReleaseAll(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void refArrayReleaseAll(RefArray* array) {
    // The count is reread each step: a destructor run by a release may touch the array.
    while (array->count > 0) {
        --array->count;
        Ref* object = array->items[array->count];
        if (object != nullptr) {
            object->release();
        }
    }
}

void refArrayDoubleCapacity(RefArray* array) {
    // Doubling would never lift a capacity of 0, so that case restarts at 7.
    array->capacity = array->capacity > 0 ? array->capacity * 2 : kDefaultCapacity;
    array->items = static_cast<Ref**>(
        std::realloc(array->items, static_cast<std::size_t>(array->capacity) * sizeof(Ref*)));
}

void refArrayEnsureExtraCapacity(RefArray* array, std::int64_t extra) {
    // With capacity 7, count 6 and extra 10, 16 slots are needed, so the capacity goes 7, 14, 28.
    while (array->capacity < array->count + extra) {
        refArrayDoubleCapacity(array);
    }
}

std::int64_t refArrayIndexOf(const RefArray* array, const Ref* object) {
    for (std::int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool refArrayContains(const RefArray* array, const Ref* object) {
    return refArrayIndexOf(array, object) != -1;
}

void refArrayAppend(RefArray* array, Ref* object) {
    if (array->count == array->capacity) {
        refArrayDoubleCapacity(array);
    }
    if (object != nullptr) {
        object->retain();
    }
    array->items[array->count] = object;
    ++array->count;
}

void refArrayRemoveAt(RefArray* array, std::int64_t index, bool release) {
    if (index < 0 || index >= array->count) {
        return;
    }
    Ref* object = array->items[index];
    --array->count;
    // The count is already lowered here: removing index 1 of 5 leaves a count of 4 and a tail of
    // 3, so old slots 2 to 4 move to 1 to 3. The ranges overlap, hence memmove.
    std::int64_t tail = array->count - index;
    if (tail > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<std::size_t>(tail) * sizeof(Ref*));
    }
    // Released only once it has left the array, so its destructor sees a consistent array.
    if (release && object != nullptr) {
        object->release();
    }
}

} // namespace engine
