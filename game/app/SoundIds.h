// The game's sounds by number: every scene plays an id, and the loaded banks decide what sounds.
// Kept free of other dependencies so the tools that make the banks use the same names.
#pragma once

namespace sound {

constexpr int kFirstId = 0;
constexpr int kLastId = 134;
constexpr int kCount = kLastId + 1;
constexpr int kNoSound = 136;  // what a name that no table holds resolves to

// The event name behind an id ("event:/" + name is its path), or null for an id without one.
const char* eventName(int id);

}  // namespace sound
