/*
 * Holds one profile for the whole process in a function-local static, built on first use and
 * replaced by assignment.
 */
#include "engine/platform/DeviceProfile.h"

namespace engine {

namespace {

DeviceProfile& current()
{
    static DeviceProfile profile;
    return profile;
}

} // namespace

const DeviceProfile& DeviceProfile::getCurrent()
{
    return current();
}

void DeviceProfile::setCurrent(const DeviceProfile& profile)
{
    current() = profile;
}

} // namespace engine
