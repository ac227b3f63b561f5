/*
 * Anchors the context interface with its out-of-line, defaulted virtual destructor.
 */
#include "engine/platform/GLContext.h"

namespace engine {

GLContext::~GLContext() = default;

}  // namespace engine
