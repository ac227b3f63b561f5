#include "engine/core/FiniteTimeAction.h"

namespace engine {

FiniteTimeAction::~FiniteTimeAction() = default;

} // namespace engine
