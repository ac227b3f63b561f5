#include "engine/core/Acceleration.h"

namespace engine {

Acceleration::Acceleration() = default;

// A copy is a new object with its own reference count; only the sample travels.
Acceleration::Acceleration(const Acceleration& other)
    : Ref(), x(other.x), y(other.y), z(other.z), timestamp(other.timestamp)
{
}

Acceleration& Acceleration::operator=(const Acceleration& other)
{
    x = other.x;
    y = other.y;
    z = other.z;
    timestamp = other.timestamp;
    return *this;
}

Acceleration::~Acceleration() = default;

} // namespace engine
