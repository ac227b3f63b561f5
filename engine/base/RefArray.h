#pragma once

#include <cstdint>

namespace engine {

class Ref;

// A bare growable array of retained Refs for per-frame loops that index the items directly
// (each target's actions, each target's timers). Removal shifts the tail down, so the
// remaining entries keep their order. Made and freed with malloc/free through the functions
// below; main thread only.
struct RefArray {
    std::int64_t count;
    std::int64_t capacity;
    Ref** items;
};

// A capacity of 0 becomes 7.
RefArray* refArrayCreate(std::int64_t capacity);
// Releases every entry, frees the array and nulls the caller's pointer; null is a no-op.
void refArrayFree(RefArray*& array);
// Releases the entries last to first, dropping each from the count before its release.
void refArrayReleaseAll(RefArray* array);
void refArrayDoubleCapacity(RefArray* array);
// Doubles the capacity until count + extra entries fit.
void refArrayEnsureExtraCapacity(RefArray* array, std::int64_t extra);
// Identity comparison; -1 when absent.
std::int64_t refArrayIndexOf(const RefArray* array, const Ref* object);
bool refArrayContains(const RefArray* array, const Ref* object);
// Retains and appends. Callers make room first, but a full array grows rather than being
// overrun.
void refArrayAppend(RefArray* array, Ref* object);
// Removes the entry at index and releases it when release is set; an index outside
// 0..count-1 changes nothing.
void refArrayRemoveAt(RefArray* array, std::int64_t index, bool release);

} // namespace engine
