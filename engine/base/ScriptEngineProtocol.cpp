/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "engine/base/ScriptEngineProtocol.h"

namespace engine {

ScriptEngineProtocol::~ScriptEngineProtocol() = default;

} // namespace engine
