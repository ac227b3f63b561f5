/*
 * Holds the process's one device and the function that makes it. After a creator returns null, the
 * next getInstance calls it again.
 */
#include "engine/renderer/backend/Device.h"

#include "engine/renderer/backend/DeviceInfo.h"

namespace engine::backend {
namespace {

Device* instance = nullptr;
Device::Creator creator = nullptr;

}  // namespace

Device* Device::getInstance()
{
    if (!instance && creator)
        instance = creator();
    return instance;
}

void Device::setInstance(Device* device)
{
    if (device == instance)
        return;
    Device* old = instance;
    instance = device;
    // Released last, so code run by this release already finds the new device.
    if (old)
        old->release();
}

void Device::setCreator(Creator newCreator)
{
    creator = newCreator;
}

void Device::destroyInstance()
{
    setInstance(nullptr);
}

Device::~Device()
{
    delete _deviceInfo;
}

}  // namespace engine::backend
