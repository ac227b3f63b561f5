/*
 * Defines the interface's only non-pure virtual, its destructor, out of line.
 */
#include "engine/core/TextInputDelegate.h"

namespace engine {

TextInputDelegate::~TextInputDelegate() = default;

} // namespace engine
