/*
 * Copies the sample, so the caller may change its own afterwards.
 */
#include "engine/core/EventAcceleration.h"

namespace engine {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc)
{
}

EventAcceleration::~EventAcceleration() = default;

} // namespace engine
