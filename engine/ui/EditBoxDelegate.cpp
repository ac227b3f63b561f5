/*
 * Defines the virtual destructor out of line; there is nothing to free.
 */
#include "engine/ui/EditBoxDelegate.h"

namespace engine::ui {

EditBoxDelegate::~EditBoxDelegate() = default;

}  // namespace engine::ui
