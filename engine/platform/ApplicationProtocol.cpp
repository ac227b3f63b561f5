/*
 * Defines the interface's destructor out of line, outside the header.
 */
#include "engine/platform/ApplicationProtocol.h"

namespace engine {

ApplicationProtocol::~ApplicationProtocol() = default;

} // namespace engine
