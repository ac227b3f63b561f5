/*
 * Anchors the abstract device description's virtual destructor in one source file.
 */
#include "engine/renderer/backend/DeviceInfo.h"

namespace engine::backend {

DeviceInfo::~DeviceInfo() = default;

}  // namespace engine::backend
